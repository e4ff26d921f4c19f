/*
 * Shows two read-only versions of one conflicting item side by side and turns the button pressed
 * into a DiaryMerge::Choice. ask is the entry point: a stored test answer, when set, replaces the
 * dialog. Otherwise the dialog runs modally, and any way of closing it other than the three
 * buttons gives Leave. askOtherPassword is a separate prompt that returns the typed text as UTF-8.
 */
#include "app/shell/ConflictDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "platform/rtf/RtfCodec.h"

namespace {

ConflictDialog::Answer &answerForTests()
{
    // One answer for the whole process; an empty function means the real dialog is shown.
    static ConflictDialog::Answer answer;
    return answer;
}

void fill(QTextEdit *edit, const std::optional<QByteArray> &value, bool rich)
{
    edit->setReadOnly(true);
    // A missing version means that side removed the item.
    if (!value) {
        edit->setPlainText(ConflictDialog::tr("(removed)"));
        return;
    }
    // rich selects RTF decoding into the editor's document; otherwise the bytes are read as UTF-8
    // plain text.
    if (rich)
        loadRtf(*edit->document(), *value);
    else
        edit->setPlainText(QString::fromUtf8(*value));
}

} // namespace

ConflictDialog::ConflictDialog(const DiaryMerge::Conflict &conflict, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Changed on both devices"));
    auto *layout = new QGridLayout(this);
    auto *intro = new QLabel(tr("%1 was changed on this device and on the other one while they were apart. "
                                "Which text should the diary keep?")
                                 .arg(conflict.label),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro, 0, 0, 1, 2);
    layout->addWidget(new QLabel(tr("This device"), this), 1, 0);
    layout->addWidget(new QLabel(tr("The other device (conflict copy of %1)").arg(conflict.copy.date), this), 1, 1);
    m_ours = new QTextEdit(this);
    m_theirs = new QTextEdit(this);
    fill(m_ours, conflict.ours, conflict.rich);
    fill(m_theirs, conflict.theirs, conflict.rich);
    layout->addWidget(m_ours, 2, 0);
    layout->addWidget(m_theirs, 2, 1);

    auto *buttons = new QDialogButtonBox(this);
    // All three buttons share AcceptRole, and each lambda carries its own choice. buttons is
    // captured by reference, which holds because add is called only within this constructor.
    auto add = [&](const QString &text, DiaryMerge::Choice choice, const char *name) {
        QPushButton *button = buttons->addButton(text, QDialogButtonBox::AcceptRole);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, [this, choice] {
            // The choice is stored before accept, so choice() reads it once exec returns.
            m_choice = choice;
            accept();
        });
        return button;
    };
    add(tr("Keep this device's"), DiaryMerge::Choice::Ours, "keepOurs");
    add(tr("Keep the other"), DiaryMerge::Choice::Theirs, "keepTheirs");
    // The default button, taken by Enter, keeps both versions.
    add(tr("Keep both"), DiaryMerge::Choice::Both, "keepBoth")->setDefault(true);
    layout->addWidget(buttons, 3, 0, 1, 2);
    resize(760, 420);
}

DiaryMerge::Choice ConflictDialog::ask(const DiaryMerge::Conflict &conflict, QWidget *parent)
{
    if (answerForTests())
        return answerForTests()(conflict);
    ConflictDialog dialog(conflict, parent);
    if (dialog.exec() != QDialog::Accepted)
        return DiaryMerge::Choice::Leave;
    return dialog.choice();
}

std::optional<QByteArray> ConflictDialog::askOtherPassword(const QString &why, QWidget *parent)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OtherPasswordDialog"));
    dialog.setWindowTitle(tr("The other device's password"));
    dialog.setLabelText(why + QLatin1String("\n\n")
                        + tr("Type the password the diary had on the other device. The merged diary keeps "
                             "this device's password."));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // The copy's path can be long: the text wraps in a dialog of a readable width.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setWordWrap(true);
    dialog.resize(480, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty field gives an empty array, not nullopt; the field is emptied once the
    // bytes are taken.
    const QByteArray password = dialog.textValue().toUtf8();
    dialog.setTextValue(QString());
    return password;
}

void ConflictDialog::setAnswerForTests(Answer answer)
{
    // Passing an empty Answer brings the real dialog back.
    answerForTests() = std::move(answer);
}
