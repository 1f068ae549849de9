#pragma once
/// A window that the grab of a modal dialog does not reach.

class wxWindow;

namespace tovlin {

/// Puts the top-level `window` in a window group of its own. GTK hands the
/// input of every window in a group to the modal dialog that is up in it;
/// alone in its group, the window keeps getting its own. Does nothing where
/// there is no such thing.
void PutInOwnWindowGroup(wxWindow* window);

}  // namespace tovlin
