/*
 * Two ways to answer a message without opening a window: one stores it and replies from a queue,
 * the other prints it and replies Ok.
 */
#include "platform/message_boxes.h"

#include <cstdio>

MessageAnswer RecordingMessageBoxes::show(const QString& text, const QString& caption,
                                          MessageIcon icon, MessageButtons buttons) {
  shown_.push_back({text, caption, icon, buttons});
  if (answers_.empty()) return MessageAnswer::Ok;
  const MessageAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

MessageAnswer StderrMessageBoxes::show(const QString& text, const QString& caption,
                                       MessageIcon, MessageButtons) {
  QString line = text;
  // Keeps a message of several lines on one output line: "a\nb" prints as "a / b".
  line.replace(QLatin1Char('\n'), QLatin1String(" / "));
  std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), line.toUtf8().constData());
  return MessageAnswer::Ok;
}
