// The order in which the keyboard walks a form's controls: as the form reads, top to bottom
// and left to right, a frame's controls together where the frame stands. The order the
// controls were made in is no guide: elements of control arrays are added after the rest.
#pragma once

#include <algorithm>
#include <tuple>
#include <vector>

#include "toolkit/toolkit.h"

namespace tk {

inline std::vector<Control*> LayoutOrder(const Form& form) {
    struct Place {
        float groupTop, groupLeft, top, left;
    };
    auto placeOf = [](const Control* c) {
        float top = c->top();
        float left = c->left();
        const Control* outer = c;
        for (const Control* k = c->container(); k != nullptr; k = k->container()) {
            top += k->top();
            left += k->left();
            outer = k;
        }
        return Place{outer->top(), outer->left(), top, left};
    };
    std::vector<Control*> order = form.controls();
    std::stable_sort(order.begin(), order.end(), [&](const Control* a, const Control* b) {
        const Place pa = placeOf(a);
        const Place pb = placeOf(b);
        return std::tie(pa.groupTop, pa.groupLeft, pa.top, pa.left) <
               std::tie(pb.groupTop, pb.groupLeft, pb.top, pb.left);
    });
    return order;
}

}  // namespace tk
