#pragma once
// Catches what AppMessageBox is asked to show, for the life of the object.

#include <string>
#include <utility>
#include <vector>

#include "platform/message_box.h"

namespace tovlin::test {

class MessageCapture {
public:
    struct Message {
        std::string text;  // UTF-8
        MsgIcon icon;
        bool operator==(const Message&) const = default;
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

}  // namespace tovlin::test
