/*
 * Hands out the embedded icon bytes as views, without copying.
 */
#include "resources/resources.h"

#include "resources/app_icon_bytes.inc"

std::span<const uint8_t> AppIconIco() {
    return kIco;
}
std::span<const uint8_t> AppIconPng() {
    return kPng;
}
