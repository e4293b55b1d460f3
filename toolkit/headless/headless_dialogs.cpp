// The modal dialogs, answered from the test's script: message boxes, popup menus and the
// folder picker.
#include "toolkit/headless/headless_backend.h"

namespace tk::headless {

void HeadlessBackend::messageBox(const std::string& text, const std::string& caption) {
    record("msgbox", text, caption);
    // Runs synchronously, so anything the callback records comes after the message itself, and the
    // program continues only when it returns.
    if (onMessageBox) onMessageBox(text);
}

Menu* HeadlessBackend::popupMenu(Form& owner, Menu& root) {
    (void)owner;
    std::string shown;
    for (Menu* m : root.items()) {
        if (!m->visible()) continue;
        if (!shown.empty()) shown += "|";
        shown += m->caption();
    }
    // With no answer queued this stays empty, which acts like a dismissal: the menu returns null
    // instead of waiting.
    std::string answer;
    if (!popupAnswers_.empty()) {
        answer = popupAnswers_.front();
        popupAnswers_.pop_front();
    }
    Menu* chosen = nullptr;
    for (Menu* m : root.items()) {
        // The first usable item with that caption wins. An answer naming a hidden or disabled
        // item, or none at all, chooses nothing but is still used up.
        if (!answer.empty() && m->visible() && m->enabled() && !m->isSeparator() &&
            m->caption() == answer) {
            chosen = m;
            break;
        }
    }
    record("popup", shown, chosen != nullptr ? chosen->caption() : std::string());
    return chosen;
}

std::string HeadlessBackend::browseForFolder(WindowHandle owner, const std::string& initial,
                                             const std::string& title) {
    std::string answer;
    if (!folderAnswers_.empty()) {
        answer = folderAnswers_.front();
        folderAnswers_.pop_front();
    }
    // The detail packs three values: title "Pick", owner 65552 and answer "C:\Data" give
    // "Pick|65552|C:\Data". A cancel leaves the last part empty.
    record("browse", initial, title + "|" + std::to_string(owner) + "|" + answer);
    return answer;
}

}  // namespace tk::headless
