#pragma once

#include <string>

namespace cb {

enum class MessageIcon { None, Exclamation, Question, Information, Critical };
// SkipSkipAllStop: "&Skip", "Skip &All" and "S&top", for a failed game of an import.
enum class MessageButtons { Ok, YesNo, OkCancel, YesNoCancel, SkipSkipAllStop };
enum class Answer { Ok, Cancel, Yes, No, Skip, SkipAll, Stop };

// One message box: what is shown and which buttons are offered.
struct Message {
    std::string title;
    MessageIcon icon = MessageIcon::None;
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
};

// Every message box of the program goes through this interface. The program shows a real
// message box; tests install a scripted implementation that records what was shown and
// gives the answers. Lower layers that must ask the user take a Prompter& and never show
// anything themselves.
class Prompter {
public:
    virtual ~Prompter() = default;

    // Shows the message modally and returns the button pressed. Closing the box without a
    // button gives No for Yes/No boxes, Cancel for boxes with a Cancel button, Stop for a
    // Skip/Skip All/Stop box and Ok otherwise.
    virtual Answer show(const Message& message) = 0;

    // Sounds the system's warning beep (the illegal-move signal). Does nothing by default.
    virtual void beep() {}

    // The fixed message kinds of the program.
    void error(const std::string& text);                         // "Error!", exclamation, OK
    bool confirm(const std::string& text);                       // "Confirm...", question, Yes/No
    void information(const std::string& text);                   // "Information", information, OK
    void warning(const std::string& text);                       // "Warning!", exclamation, OK
    void titled(const std::string& title, MessageIcon icon, const std::string& text);
};

} // namespace cb
