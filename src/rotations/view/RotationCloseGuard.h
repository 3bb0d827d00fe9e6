#pragma once

#include "modules/WindowModule.h"
#include "rotations/RotationStore.h"

#include <functional>
#include <memory>

namespace vx {

// Unsaved edits of a rotation are settled before the window goes: Yes saves,
// No lets the edits go for this close, Cancel (or a failed save) keeps the
// window open. Settled, the window is closed again and the next guard asks.
// No clears no mark: when a later guard's question is cancelled, the close
// is abandoned and this guard asks again next time, so the edits it was told
// to let go are still there to save. A store several windows show asks only
// when `asks` says so (the window closing is the last that shows it).
template <typename Traits>
int addRotationCloseGuard(ModuleWindow &window, RotationStore<Traits> &store, std::function<bool()> asks = {})
{
    auto letGo = std::make_shared<bool>(false);
    return window.addCloseGuard(
        [&window, &store, letGo, asks = std::move(asks)] {
            if (!store.unsavedChanges() || *letGo || (asks && !asks()))
                return true;
            store.settleBeforeClose([&window, letGo](bool mayClose) {
                if (!mayClose) {
                    window.abandonClose();
                    return;
                }
                *letGo = true;
                window.closeWindow();
            });
            return false;
        },
        [letGo] { *letGo = false; });
}

} // namespace vx
