#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

// One application for the whole run, gone again before the program's statics
// are (a static QApplication crashes on its way out).
class QtTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "players_qt_test";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

// Include in exactly one file of a test program.
[[maybe_unused]] inline const auto *const kQtTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace vx::test
