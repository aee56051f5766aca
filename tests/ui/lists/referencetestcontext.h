#pragma once

#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "frmreferenceeditor.h"
#include "modaldialog.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "templibrary.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>

#include <deque>
#include <functional>

namespace cb::test {

// The shared objects of the program around a fresh library in a temporary program folder.
struct ReferenceTestContext {
    TempLibrary library;
    ScriptedPrompter prompter;
    ScriptedFilePicker filePicker;
    SettingsFile settings{library.file("crownb2.ini"), prompter};
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    AppContext context{prompter, filePicker, settings, library.db(), buffer, flags, pictures};

    Database& db() { return library.db(); }
    qint64 insert(const QString& sql, const QVariantList& values = {})
    {
        return db().insert(sql, values).value_or(-1);
    }
    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        return db().scalar(sql, values).value_or(QVariant("<engine error>"));
    }
    // The message texts shown so far.
    QStringList messages() const
    {
        QStringList out;
        for (const std::string& t : prompter.texts()) out << QString::fromStdString(t);
        return out;
    }
};

// Answers the modal dialogs the code under test opens, in order: each dialog shown takes the
// next step, which fills it in and closes it. A dialog without a step is cancelled and counted.
class ScriptedDialogs {
public:
    using Step = std::function<void(QDialog&)>;

    ScriptedDialogs()
    {
        m_before = setModalShow([this](QDialog& dialog) { run(dialog); });
    }
    ~ScriptedDialogs() { setModalShow(std::move(m_before)); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void then(Step step) { m_steps.push_back(std::move(step)); }

    QStringList shown;  // object names of the dialogs shown, in order
    int unexpected = 0; // dialogs shown without a step
    bool allUsed() const { return m_steps.empty(); }

private:
    void run(QDialog& dialog)
    {
        shown << dialog.objectName();
        if (m_steps.empty()) {
            ++unexpected;
            dialog.reject();
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog);
    }

    std::deque<Step> m_steps;
    ModalShow m_before;
};

// A step for a record editor: puts the texts into its text fields in order, lets `more` set
// anything else, then presses OK; the editor must accept.
inline ScriptedDialogs::Step fillEditor(QStringList texts, std::function<void(frmReferenceEditor&)> more = {})
{
    return [texts, more](QDialog& dialog) {
        auto& editor = dynamic_cast<frmReferenceEditor&>(dialog);
        for (int i = 0; i < texts.size() && i < editor.fieldCount(); ++i) editor.setText(i, texts[i]);
        if (more) more(editor);
        editor.okButton()->click();
    };
}

// A step that presses Cancel.
inline ScriptedDialogs::Step cancelDialog()
{
    return [](QDialog& dialog) { dialog.reject(); };
}

} // namespace cb::test
