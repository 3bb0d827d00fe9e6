#pragma once

#include <QTableView>

#include <functional>

class QKeyEvent;

namespace vx {

class KeyHandlingTableViewDelegate;

// A table that acts on its rows from the keyboard: Delete or Backspace asks
// the delegate to remove the selection, Return or Enter edits the selected
// row. Every other key behaves as in any table.
class KeyHandlingTableView final : public QTableView {
    Q_OBJECT
public:
    explicit KeyHandlingTableView(QWidget *parent = nullptr);

    void setKeyHandlingDelegate(KeyHandlingTableViewDelegate *delegate) { m_delegate = delegate; }
    KeyHandlingTableViewDelegate *keyHandlingDelegate() const { return m_delegate; }

    // The row selected last (the current row when it is selected); -1 with none.
    int selectedRow() const;

    // True when the key was handled here rather than by the ordinary table.
    bool performKeyPressFromKeyDown(const QKeyEvent &event);

    // The feedback for a key with nothing selected; the system beep unless replaced.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool editSelectedRow();
    bool deleteSelection();

    KeyHandlingTableViewDelegate *m_delegate = nullptr;
    std::function<void()> m_beep;
};

} // namespace vx
