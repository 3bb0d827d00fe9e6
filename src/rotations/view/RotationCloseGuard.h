#pragma once

#include "rotations/RotationStore.h"
#include "widgets/WindowModule.h"

namespace vx {

// Unsaved edits of a rotation are settled before the window goes: Yes saves,
// No lets the edits go, Cancel (or a failed save) keeps the window open.
// Settled, the window is closed again and the next guard asks.
template <typename Traits>
int addRotationCloseGuard(ModuleWindow &window, RotationStore<Traits> &store)
{
    return window.addCloseGuard([&window, &store] {
        if (!store.unsavedChanges())
            return true;
        store.settleBeforeClose([&window, &store](bool mayClose) {
            if (!mayClose)
                return;
            store.setUnsavedChanges(false);
            window.closeWindow();
        });
        return false;
    });
}

} // namespace vx
