/*
 * Each fixed kind of box fills in a Message and hands it to the virtual show, so one override
 * serves them all.
 */
#include "prompter.h"

namespace cb {

void Prompter::error(const std::string& text)
{
    show({"Error!", MessageIcon::Exclamation, text, MessageButtons::Ok});
}

bool Prompter::confirm(const std::string& text)
{
    // Any answer but Yes gives false, so closing the box counts as a refusal.
    return show({"Confirm...", MessageIcon::Question, text, MessageButtons::YesNo}) == Answer::Yes;
}

void Prompter::information(const std::string& text)
{
    show({"Information", MessageIcon::Information, text, MessageButtons::Ok});
}

void Prompter::warning(const std::string& text)
{
    show({"Warning!", MessageIcon::Exclamation, text, MessageButtons::Ok});
}

void Prompter::titled(const std::string& title, MessageIcon icon, const std::string& text)
{
    show({title, icon, text, MessageButtons::Ok});
}

} // namespace cb
