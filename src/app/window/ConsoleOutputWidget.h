#pragma once

#include "connection/ConnectionViews.h"

#include <QPlainTextEdit>

namespace vx {

// The console's output: read-only monospaced text that follows its end unless
// the administrator has scrolled up to read something.
class ConsoleOutputWidget final : public QPlainTextEdit, public ConsoleOutputView {
    Q_OBJECT
public:
    explicit ConsoleOutputWidget(QWidget *parent = nullptr);

    void appendText(const std::string &text) override;
    void clear() override;
};

} // namespace vx
