// Temporary home of stb_image's implementation until the picture decoder provides it.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
