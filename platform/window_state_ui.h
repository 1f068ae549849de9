#pragma once
/// What the window system does with a window now, beyond what wxWidgets asks.

class wxWindow;

namespace tovlin {

/// Whether the window system shows the top-level window of `window` now:
/// under a window manager, once the manager has framed and mapped it. A
/// dialog that comes before that may be put under the window it belongs to.
bool IsMappedOnScreen(wxWindow& window);

/// Paints what is invalid in `window` before returning, as Update() does,
/// but without first waiting for the window system to finish all it was sent
/// before: under GTK that wait is a round trip to the X server. Under GTK the
/// drawing reaches the X server with the caller's next look for input (or
/// the next request that waits for an answer); a caller that paints in a
/// loop looks every few milliseconds.
void PaintInvalidNow(wxWindow& window);

}  // namespace tovlin
