// Template members of tk::ControlArray (included by toolkit.h).
#pragma once

namespace tk {

void attachLate(Control& c);  // forms.cpp: a control made after its form was attached
void detachEarly(Control& c);

template <class T>
T& ControlArray<T>::add(int16_t index, Control* container) {
    auto el = std::make_unique<T>(form_, name_, index, container);
    T& ref = *el;
    elements_[index] = std::move(el);
    return ref;
}

template <class T>
bool ControlArray<T>::load(int16_t index) {
    if (elements_.empty() || elements_.count(index) != 0) return false;
    const T& lowest = *elements_.begin()->second;
    auto el = std::make_unique<T>(form_, name_, index, lowest.container());
    el->copySettingsFrom(lowest);
    el->visible_ = false;
    T& ref = *el;
    elements_[index] = std::move(el);
    attachLate(ref);
    return true;
}

template <class T>
void ControlArray<T>::unload(int16_t index) {
    auto it = elements_.find(index);
    if (it == elements_.end()) return;
    detachEarly(*it->second);
    elements_.erase(it);
}

template <class T>
std::vector<int16_t> ControlArray<T>::indices() const {
    std::vector<int16_t> out;
    out.reserve(elements_.size());
    for (const auto& [i, el] : elements_) out.push_back(i);
    return out;
}

}  // namespace tk
