/*
 * Builds a tabbed window from the model's descriptions and keeps its editors and the stored values
 * in step. A user's edit runs from the editor's signal through edited() to the model, and the
 * answer goes into the reason label under the field. A change made elsewhere comes back through
 * the model's notice to load(). Both directions meet in m_fields, which buildPage() fills, so the
 * pages are built before the subscription and the first reload(). The model has to outlive the
 * window.
 */
#include "preferences/view/PreferencesDialog.h"

#include "platform/Preferences.h"
#include "preferences/PreferencesModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

QString labelText(const PreferenceDescription &description)
{
    QString text = qs(description.label);
    if (description.applied == WhenApplied::AfterRestart)
        text += QStringLiteral(" (after restart)");
    return text;
}

} // namespace

PreferencesDialog::PreferencesDialog(PreferencesModel &model, Preferences &state, QWidget *parent)
    : QDialog(parent), m_model(model), m_state(state), m_pages(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Preferences"));
    setObjectName(QStringLiteral("preferencesWindow"));
    m_pages->setObjectName(QStringLiteral("preferencesPages"));
    for (const std::string &group : m_model.groups())
        m_pages->addTab(buildPage(group), qs(group));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Close, this);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this, [this] {
        m_model.restoreDefaults();
        // Needed besides the notices: a field holding refused text may have its default stored
        // already, and then no value changes and no notice would clear it.
        reload();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);

    // The field being typed in is skipped, since rewriting its text would move the cursor under
    // the user.
    m_changes = m_model.changed().subscribe([this](const std::string &key) {
        const auto it = m_fields.find(key);
        if (it != m_fields.end() && key != m_storing)
            load(it->second);
    });
    reload();

    resize(560, 420);
    // Stored text that holds no valid geometry changes nothing, and the 560 by 420 above stays.
    restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(m_state.stringValue(kGeometryKey))));
    // The page is matched by its title, so an added or reordered group doesn't open the wrong one;
    // no match leaves the current page.
    const QString page = qs(m_state.stringValue(kPageKey));
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->tabText(i) == page)
            m_pages->setCurrentIndex(i);
}

// The listener captures this, so it must not outlive the window.
PreferencesDialog::~PreferencesDialog() { m_model.changed().unsubscribe(m_changes); }

QWidget *PreferencesDialog::buildPage(const std::string &group)
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(); // the fields at the top, whatever the window's height
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const auto &description : m_model.descriptions()) {
        if (description.group != group)
            continue;
        // Map nodes stay put as more keys are added, so the reference holds. The description
        // pointer aims into the model's own vector, which must not be reallocated while the window
        // lives.
        Field &field = m_fields[description.key];
        field.description = &description;
        QWidget *editor = buildEditor(field);
        editor->setObjectName(qs(description.key));

        field.reason = new QLabel;
        field.reason->setObjectName(qs(description.key + "Reason"));
        field.reason->setWordWrap(true);
        field.reason->setStyleSheet(QStringLiteral("color: #b3261e;"));
        field.reason->hide();

        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(editor);
        cell->addWidget(field.reason);
        if (!description.note.empty()) {
            auto *note = new QLabel(qs(description.note));
            note->setWordWrap(true);
            note->setEnabled(false); // the palette's quieter text
            cell->addWidget(note);
        }
        // A check box carries its own label, so its row spans both columns.
        if (description.type == PreferenceType::Bool) {
            form->addRow(cell);
        } else {
            auto *label = new QLabel(labelText(description) + QStringLiteral(":"));
            label->setBuddy(editor);
            form->addRow(label, cell);
        }
    }
    return page;
}

QWidget *PreferencesDialog::buildEditor(Field &field)
{
    const PreferenceDescription &description = *field.description;
    const std::string key = description.key;
    switch (description.type) {
    case PreferenceType::Bool: {
        auto *box = new QCheckBox(labelText(description));
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { edited(key, on ? "true" : "false"); });
        field.editor = box;
        break;
    }
    case PreferenceType::Choice: {
        auto *choices = new QComboBox;
        for (const auto &choice : description.choices)
            choices->addItem(qs(choice.label), qs(choice.value));
        // Connected after the items are in: the first addItem() on an empty box makes that item
        // current, and the signal would store it over the saved choice.
        connect(choices, &QComboBox::currentIndexChanged, this,
                [this, key, choices] { edited(key, choices->currentData().toString().toStdString()); });
        field.editor = choices;
        break;
    }
    case PreferenceType::Int:
    case PreferenceType::Text:
        if (description.multiline) {
            auto *text = new QPlainTextEdit;
            text->setTabChangesFocus(true);
            text->setMaximumHeight(110);
            connect(text, &QPlainTextEdit::textChanged, this,
                    [this, key, text] { edited(key, text->toPlainText().toStdString()); });
            field.editor = text;
        } else {
            auto *line = new QLineEdit;
            // textEdited comes only from the user's typing, unlike the signals of the other
            // editors, which setting a value in code also raises.
            connect(line, &QLineEdit::textEdited, this,
                    [this, key](const QString &text) { edited(key, text.toStdString()); });
            field.editor = line;
        }
        break;
    }
    field.editor->setAccessibleName(qs(description.label));
    return field.editor;
}

// Refused text stays in the field with its reason under it, while the stored value is left as it
// was.
void PreferencesDialog::edited(const std::string &key, const std::string &text)
{
    m_storing = key;
    const std::string reason = m_model.setText(key, text);
    m_storing.clear();
    QLabel *label = m_fields.at(key).reason;
    label->setText(qs(reason));
    label->setVisible(!reason.empty());
}

void PreferencesDialog::load(const Field &field)
{
    const std::string text = m_model.text(field.description->key);
    // Without this, setting the editor could run edited() and store a value nobody typed.
    const QSignalBlocker block(field.editor);
    // A stored choice missing from the list gives -1 from findData() and is shown as item 0; with
    // signals blocked the stored value stays.
    if (auto *box = qobject_cast<QCheckBox *>(field.editor))
        box->setChecked(text == "true");
    else if (auto *choices = qobject_cast<QComboBox *>(field.editor))
        choices->setCurrentIndex(std::max(0, choices->findData(qs(text))));
    else if (auto *lines = qobject_cast<QPlainTextEdit *>(field.editor))
        lines->setPlainText(qs(text));
    else if (auto *line = qobject_cast<QLineEdit *>(field.editor))
        line->setText(qs(text));
    field.reason->clear();
    field.reason->hide();
}

void PreferencesDialog::reload()
{
    for (const auto &[key, field] : m_fields)
        load(field);
}

QWidget *PreferencesDialog::field(const std::string &key) const
{
    const auto it = m_fields.find(key);
    return it == m_fields.end() ? nullptr : it->second.editor;
}

QLabel *PreferencesDialog::reasonLabel(const std::string &key) const
{
    const auto it = m_fields.find(key);
    return it == m_fields.end() ? nullptr : it->second.reason;
}

// Close, Escape and the title bar's button all end in hiding the window, so the state is saved
// here.
void PreferencesDialog::hideEvent(QHideEvent *event)
{
    saveState();
    QDialog::hideEvent(event);
}

void PreferencesDialog::saveState()
{
    m_state.setString(kGeometryKey, saveGeometry().toBase64().toStdString());
    m_state.setString(kPageKey, m_pages->tabText(m_pages->currentIndex()).toStdString());
}

} // namespace vx
