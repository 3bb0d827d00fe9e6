/*
 * Builds one dialog that serves kicks, bans and temporary bans, and turns what its widgets hold
 * back into plain values. The constructor makes the widgets once; prepare() must run before each
 * showing, because it stores the kind that banSeconds(), scope() and durationChanged() go by and
 * resets the fields. A change in either duration widget runs durationChanged(), which asks
 * banSeconds() whether the sheet may be confirmed.
 */
#include "records/view/PlayerActionSheet.h"

#include "records/BanDuration.h"
#include "records/ReasonPresets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// Item data of the "Other" entry, kept where the presets hold their seconds. It has to differ from
// each preset's value, or banSeconds() would read the text field for that preset.
constexpr int kFreeDuration = -1;

} // namespace

PlayerActionSheet::PlayerActionSheet(QWidget *parent)
    : QDialog(parent), m_prompt(new QLabel(this)), m_reason(new QComboBox(this)),
      m_durationLabel(new QLabel(tr("Duration:"), this)), m_duration(new QComboBox(this)),
      m_freeDuration(new QLineEdit(this)), m_durationText(new QLabel(this)),
      m_scopeLabel(new QLabel(tr("Applies to:"), this)), m_scope(new QComboBox(this)), m_confirm(nullptr)
{
    setObjectName(QStringLiteral("PlayerActionSheet"));
    setWindowModality(Qt::WindowModal);

    m_reason->setObjectName(QStringLiteral("reasonBox"));
    m_reason->setEditable(true);
    // Without this, Return in the editable box would add the typed text to the list.
    m_reason->setInsertPolicy(QComboBox::NoInsert);
    m_reason->setMinimumWidth(320);
    m_duration->setObjectName(QStringLiteral("durationBox"));
    for (const auto &preset : BanDuration::kPresets)
        m_duration->addItem(QString::fromUtf8(preset.title), QVariant::fromValue<qlonglong>(preset.seconds));
    m_duration->addItem(tr("Other"), QVariant::fromValue<qlonglong>(kFreeDuration));
    m_freeDuration->setObjectName(QStringLiteral("durationField"));
    m_freeDuration->setPlaceholderText(tr("e.g. 90 min, 2 h, 3 days"));
    m_scope->setObjectName(QStringLiteral("scopeBox"));
    // ThisServer goes in first because prepare() selects index 0 as the starting scope.
    for (const BanScope scope : {BanScope::ThisServer, BanScope::EveryServer})
        m_scope->addItem(tr(banScopeText(scope)), int(scope));
    m_scope->setToolTip(tr("A ban for every server is kept by the console on every server it reads."));

    auto *buttons = new QDialogButtonBox(this);
    m_confirm = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);

    auto *form = new QFormLayout;
    form->addRow(tr("Reason:"), m_reason);
    form->addRow(m_durationLabel, m_duration);
    form->addRow(QString(), m_freeDuration);
    form->addRow(QString(), m_durationText);
    form->addRow(m_scopeLabel, m_scope);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected only after the boxes are filled: the first item added moves the index from -1 to
    // 0, and durationChanged() would then run while m_confirm is still null.
    connect(m_duration, &QComboBox::currentIndexChanged, this, &PlayerActionSheet::durationChanged);
    connect(m_freeDuration, &QLineEdit::textChanged, this, &PlayerActionSheet::durationChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PlayerActionSheet::prepare(PlayerActionKind kind, const std::vector<std::string> &reasons,
                                const std::vector<std::string> &names)
{
    m_kind = kind;
    // Picked by the kind's numeric value, so the order must follow the enum; a value above 2 would
    // read past the array.
    static const char *const titles[] = {"Kick Players", "Ban Players", "Temporarily Ban Players"};
    setWindowTitle(tr(titles[int(kind)]));
    m_prompt->setText(QString::fromStdString(playerActionPrompt(kind, names)) + QLatin1Char(' ') +
                      tr("The reason, if any, is shown to the player."));
    m_reason->clear();
    for (const auto &reason : reasons)
        m_reason->addItem(QString::fromStdString(reason));
    // Adding the first reason to the empty box selects it, so the selection and text are reset to
    // open the sheet with no reason.
    m_reason->setCurrentIndex(-1);
    m_reason->setEditText(QString());
    const bool temporary = kind == PlayerActionKind::TempBan;
    m_durationLabel->setVisible(temporary);
    m_duration->setVisible(temporary);
    m_duration->setCurrentIndex(1); // an hour
    m_freeDuration->clear();
    const bool ban = kind != PlayerActionKind::Kick;
    m_scopeLabel->setVisible(ban);
    m_scope->setVisible(ban);
    m_scope->setCurrentIndex(0);
    // Called directly because the widgets signal only real changes. If a kick was prepared before,
    // the index is already 1 and the field empty, so nothing else would update the button and the
    // free field for the new kind.
    durationChanged();
    m_reason->setFocus();
}

std::string PlayerActionSheet::reason() const
{
    return ReasonPresets::cleaned(m_reason->currentText().toStdString());
}

// An empty result means either that the kind takes no length or that the free text could not be
// read; durationChanged() tells the two apart by the kind.
std::optional<std::int64_t> PlayerActionSheet::banSeconds() const
{
    if (m_kind != PlayerActionKind::TempBan)
        return std::nullopt;
    const qlonglong preset = m_duration->currentData().toLongLong();
    if (preset != kFreeDuration)
        return preset;
    return BanDuration::parse(m_freeDuration->text().toStdString());
}

BanScope PlayerActionSheet::scope() const
{
    // The scope box is hidden for a kick, so its value is not consulted.
    if (m_kind == PlayerActionKind::Kick)
        return BanScope::ThisServer;
    return BanScope(m_scope->currentData().toInt());
}

void PlayerActionSheet::durationChanged()
{
    const bool temporary = m_kind == PlayerActionKind::TempBan;
    const bool free = temporary && m_duration->currentData().toLongLong() == kFreeDuration;
    m_freeDuration->setVisible(free);
    m_durationText->setVisible(free);
    // A preset always yields a value, so only "Other" can block confirming: with text that parse()
    // rejects, the label says "Not a duration" and the button is disabled. Readable text is echoed
    // as the length it was understood to be.
    const auto seconds = banSeconds();
    if (free)
        m_durationText->setText(seconds ? QString::fromStdString(BanDuration::text(*seconds)) : tr("Not a duration"));
    // A temporary ban needs a length; nothing else does.
    m_confirm->setEnabled(!temporary || seconds.has_value());
}

} // namespace vx
