/*
 * Passes messages to one replaceable sink, held in a function-local static so that it exists from
 * its first use, even when that comes during static initialisation.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <utility>

namespace tovlin {

namespace {
void StderrSink(const std::string& text, MsgIcon) { std::fprintf(stderr, "%s\n", text.c_str()); }

MessageSink& CurrentSink() {
    static MessageSink sink = StderrSink;
    return sink;
}
}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
    if (!sink) sink = StderrSink;
    return std::exchange(CurrentSink(), std::move(sink));
}

void AppMessageBox(const std::string& utf8Text, MsgIcon icon) { CurrentSink()(utf8Text, icon); }

}  // namespace tovlin
