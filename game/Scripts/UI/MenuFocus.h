#pragma once
// The focus of the menus for a player on keys or a pad: a menu opens with its first button focused
// and drawn so, and a dialog gives the focus back to the button that opened it when it closes. A
// player on the mouse or a touch screen sees no focus frame.
#include "engine/core/Object.h"
#include "engine/ui/UISelectable.h"

namespace game {

class MenuFocus {
public:
    // The device pressed last says it; before any press, a run without touch controls is taken
    // for one on keys.
    static bool KeyOrPadPlayer();

    // As a menu opens: `first` takes the focus, drawn, for a player on keys or a pad; the focus
    // until now is remembered for Restore.
    void Open(engine::UISelectable* first);
    // As it closes: the remembered focus comes back (drawn for keys or a pad) if its button is still
    // there.
    void Restore();

private:
    engine::Ref<engine::UISelectable> opener_;
};

}  // namespace game
