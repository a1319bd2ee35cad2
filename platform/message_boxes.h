#pragma once

#include <QString>
#include <deque>
#include <vector>

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Every message box and question of Korvale goes through this, so that the
// model and the renderer never open a window themselves.
class MessageBoxes {
public:
  virtual ~MessageBoxes() = default;
  virtual MessageAnswer show(const QString& text, const QString& caption,
                             MessageIcon icon, MessageButtons buttons) = 0;
};

// Whether a routine was given a window to put its message boxes over. Some
// messages are shown only when there is one.
enum class WindowParent { None, MainWindow };

struct ShownMessage {
  QString text;
  QString caption;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
};

// Records what was shown and answers from a script (Ok when the script is empty).
class RecordingMessageBoxes final : public MessageBoxes {
public:
  MessageAnswer show(const QString& text, const QString& caption,
                     MessageIcon icon, MessageButtons buttons) override;
  void answerNext(MessageAnswer answer) { answers_.push_back(answer); }
  const std::vector<ShownMessage>& shown() const { return shown_; }
  void clear() { shown_.clear(); }

private:
  std::vector<ShownMessage> shown_;
  std::deque<MessageAnswer> answers_;
};

// For command-line tools: prints "caption: text" on stderr and answers Ok.
class StderrMessageBoxes final : public MessageBoxes {
public:
  MessageAnswer show(const QString& text, const QString& caption,
                     MessageIcon icon, MessageButtons buttons) override;
};
