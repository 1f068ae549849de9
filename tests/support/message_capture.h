#pragma once
// Catches what the core shows through AppMessageBox for the life of the object.

#include <string>
#include <utility>
#include <vector>

#include "platform/message_box.h"

namespace tovlin::testing {

class MessageCapture {
public:
    struct Message {
        std::string text;  // UTF-8
        MsgIcon icon;
    };

    MessageCapture()
        : m_previous(SetMessageSink([this](const std::string& text, MsgIcon icon) {
              messages.push_back({text, icon});
          })) {}
    ~MessageCapture() { SetMessageSink(std::move(m_previous)); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<Message> messages;

private:
    MessageSink m_previous;
};

}  // namespace tovlin::testing
