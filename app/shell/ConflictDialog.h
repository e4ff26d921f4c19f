#pragma once
// The choice for one item that both devices changed while apart (a day, the
// notes, the to-do text, a grid cell; sync/DiaryMerge.h): both versions side
// by side, as formatted text, read-only, and three buttons: "Keep this
// device's", "Keep the other", "Keep both". Closing the dialog decides
// nothing: the item is left as it is and the conflict copy stays, to be
// asked about again at the next start.

#include <functional>
#include <optional>

#include <QDialog>

#include "sync/DiaryMerge.h"

class QTextEdit;

class ConflictDialog : public QDialog {
    Q_OBJECT
public:
    ConflictDialog(const DiaryMerge::Conflict &conflict, QWidget *parent = nullptr);

    DiaryMerge::Choice choice() const { return m_choice; }
    QTextEdit *ours() const { return m_ours; }
    QTextEdit *theirs() const { return m_theirs; }

    // Shows the dialog modally and returns the choice. Tests replace the
    // dialog by a function that answers for it.
    static DiaryMerge::Choice ask(const DiaryMerge::Conflict &conflict, QWidget *parent);
    using Answer = std::function<DiaryMerge::Choice(const DiaryMerge::Conflict &)>;
    static void setAnswerForTests(Answer answer);

    // The other device changed the diary's password: asks for that password
    // (why says what was found), in a dialog named "OtherPasswordDialog"
    // whose field never shows what is typed. Nothing when the user cancels.
    static std::optional<QByteArray> askOtherPassword(const QString &why, QWidget *parent);

private:
    DiaryMerge::Choice m_choice = DiaryMerge::Choice::Leave;
    QTextEdit *m_ours = nullptr;
    QTextEdit *m_theirs = nullptr;
};
