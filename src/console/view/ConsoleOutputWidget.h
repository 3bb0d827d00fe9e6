#pragma once

#include "connection/ConnectionViews.h"

#include <QPlainTextEdit>

namespace vx {

// The console's output: read-only monospaced text that follows its end unless
// the administrator has scrolled up to read something. It keeps the newest
// lines only, so a reply of millions of line feeds neither freezes the
// window nor fills the memory.
class ConsoleOutputWidget final : public QPlainTextEdit, public ConsoleOutputView {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 10'000;

    explicit ConsoleOutputWidget(QWidget *parent = nullptr);

    // Starts on a new line when the text so far does not end with one.
    void appendText(const std::string &text) override;
    void clear() override;
};

} // namespace vx
