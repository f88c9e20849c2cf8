#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

// Not `testing`: inside nightglow that name would hide GoogleTest's.
namespace nightglow::test_support {

// Answers the open and the save dialog from scripts and records everything the program
// showed or asked for, so that tests run without a single real dialog.
class ScriptedDialogs : public platform::Dialogs {
public:
    using Script = std::deque<std::optional<QString>>;

    // One answer a dialog, in order; nullopt or an exhausted script cancels.
    Script openAnswers;
    Script saveAnswers;

    QStringList offeredToOpen; // the path each dialog offered
    QStringList offeredToSave;
    QStringList unscripted;    // "open" / "save" for each dialog shown after its script ran out
    QStringList errors;        // the text of each error box
    QStringList errorCaptions; // and its caption
    QStringList informations;
    QStringList opened; // documents handed to the desktop
    // All of the boxes and documents in order: "caption|text", "Information|text", "open path".
    QStringList shown;

    std::optional<QString> OpenFile(QWidget*, const QString& fileName) override
    {
        offeredToOpen << fileName;
        return Next(openAnswers, "open");
    }

    std::optional<QString> SaveFile(QWidget*, const QString& fileName) override
    {
        offeredToSave << fileName;
        return Next(saveAnswers, "save");
    }

    // Answers for the import dialog's picture, in order.
    Script pictureAnswers;
    std::optional<QString> OpenPicture(QWidget*, const QString&) override { return Next(pictureAnswers, "picture"); }

    void ErrorBox(QWidget*, const QString& caption, const QString& text) override
    {
        errorCaptions << caption;
        errors << text;
        shown << caption + "|" + text;
    }

    void InformationBox(QWidget*, const QString& text) override
    {
        informations << text;
        shown << "Information|" + text;
    }

    void OpenDocument(const QString& path) override
    {
        opened << path;
        shown << "open " + path;
    }

    // Answers for ChooseTwo, in order; nullopt or none left cancels.
    std::deque<std::optional<std::pair<int, int>>> choiceAnswers;
    std::optional<std::pair<int, int>> ChooseTwo(QWidget*, const QString& title, const QStringList&,
                                                 const QList<QColor>&, int, int) override
    {
        shown << "choose " + title;
        if (choiceAnswers.empty()) {
            unscripted << "choose";
            return std::nullopt;
        }
        const auto answer = choiceAnswers.front();
        choiceAnswers.pop_front();
        return answer;
    }

private:
    std::optional<QString> Next(Script& script, const char* dialog)
    {
        if (script.empty()) {
            unscripted << dialog;
            return std::nullopt;
        }
        // Taken apart rather than copied whole: GCC warns wrongly of an uninitialised
        // QString when an optional one is copied out of a deque.
        const bool confirmed = script.front().has_value();
        const QString path = script.front().value_or(QString());
        script.pop_front();
        if (!confirmed)
            return std::nullopt;
        return path;
    }
};

// Installs a fake for its lifetime; the Qt-backed dialogs are back once it is gone.
class DialogsInstalled {
public:
    explicit DialogsInstalled(platform::Dialogs& dialogs) { platform::SetDialogs(&dialogs); }
    ~DialogsInstalled() { platform::SetDialogs(nullptr); }
    DialogsInstalled(const DialogsInstalled&) = delete;
    DialogsInstalled& operator=(const DialogsInstalled&) = delete;
};

} // namespace nightglow::test_support
