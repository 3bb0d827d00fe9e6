#pragma once

#include "records/PlayerAction.h"
#include "records/RecordTypes.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx {

// The sheet before a kick, ban or temporary ban: a reason (an editable list
// of the preset reasons; empty sends none), for a temporary ban how long
// (the presets or a free field), and for either ban where the console keeps
// it ("this server", the one chosen at each showing, or "every server").
// Return confirms, Escape cancels.
class PlayerActionSheet final : public QDialog {
    Q_OBJECT
public:
    explicit PlayerActionSheet(QWidget *parent = nullptr);

    // Before every showing: the action, the reasons to offer and the names
    // of the players it is for.
    void prepare(PlayerActionKind kind, const std::vector<std::string> &reasons,
                 const std::vector<std::string> &names = {});
    QLabel *promptLabel() const { return m_prompt; }

    PlayerActionKind kind() const { return m_kind; }
    std::string reason() const;
    // The temporary ban's length; none for other actions or an unreadable field.
    std::optional<std::int64_t> banSeconds() const;
    // Where the ban holds; this server for a kick.
    BanScope scope() const;

    QComboBox *reasonBox() const { return m_reason; }
    QComboBox *durationBox() const { return m_duration; }
    QLineEdit *durationField() const { return m_freeDuration; }
    QComboBox *scopeBox() const { return m_scope; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    void durationChanged();

    PlayerActionKind m_kind = PlayerActionKind::Kick;
    QLabel *m_prompt;
    QComboBox *m_reason;
    QLabel *m_durationLabel;
    QComboBox *m_duration;
    QLineEdit *m_freeDuration;
    QLabel *m_durationText;
    QLabel *m_scopeLabel;
    QComboBox *m_scope;
    QPushButton *m_confirm;
};

} // namespace vx
