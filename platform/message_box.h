#pragma once
/// The one way the core tells the user something. The window program installs
/// a sink that shows a message box owned by the main window; the batch checker
/// installs one that writes to stderr.

#include <functional>
#include <string>

namespace tovlin {

enum class MsgIcon { Error, Information };

/// Receives UTF-8 text and the icon to show it with.
using MessageSink = std::function<void(const std::string& utf8Text, MsgIcon icon)>;

/// Installs `sink` and returns the one it replaces. An empty sink restores the
/// default, which writes the text to stderr.
MessageSink SetMessageSink(MessageSink sink);

/// Shows `utf8Text` with caption "Tovlin", the icon and an OK button.
void AppMessageBox(const std::string& utf8Text, MsgIcon icon);

}  // namespace tovlin
