/*
 * Drives three widgets directly, with no program or server behind them: the key-handling table,
 * the console output view and the history stepper. The table tests share a fixture that holds a
 * small model and counts beeps, and where deletion matters they add a delegate that records its
 * calls. Each test builds its own objects, so nothing carries over from one to the next. A slot
 * ending in `_data` supplies the rows that the slot of the same name then runs through, one at a
 * time.
 */
#include "console/view/ConsoleOutputWidget.h"
#include "console/view/HistoryStepper.h"
#include "widgets/KeyHandlingTableView.h"
#include "widgets/KeyHandlingTableViewDelegate.h"

#include <QLineEdit>
#include <QTextDocument>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace vx;

namespace {

// Records each request and deletes nothing, so the model and the selection stay as the test set
// them. `rowsAtCall` keeps the count of the latest call only.
struct RecordingDelegate final : KeyHandlingTableViewDelegate {
    void deleteSelectionFromTableView(KeyHandlingTableView &table) override
    {
        calls.push_back(&table);
        rowsAtCall = table.selectionModel()->selectedRows().size();
    }
    std::vector<KeyHandlingTableView *> calls;
    qsizetype rowsAtCall = 0;
};

// Three rows; the first column read-only, the second editable.
struct TableFixture {
    TableFixture()
    {
        model.setColumnCount(2);
        for (int row = 0; row < 3; ++row) {
            auto *fixed = new QStandardItem(QStringLiteral("fixed %1").arg(row));
            fixed->setEditable(false);
            // The model takes ownership of both items.
            model.appendRow({fixed, new QStandardItem(QStringLiteral("text %1").arg(row))});
        }
        table.setModel(&model);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The callback captures `this`, so the fixture has to stay where it was built.
        table.setBeep([this] { ++beeps; });
        table.resize(400, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
    }
    // Selects in the order given, so the last number is the row selected last. The current index
    // is left alone; tests that depend on it set it themselves.
    void selectRows(std::initializer_list<int> rows)
    {
        table.clearSelection();
        for (int row : rows)
            table.selectionModel()->select(model.index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Qt parents cell editors to the viewport and deletes closed ones later, through the event
    // loop; the visibility check skips one that is closed but not yet gone. Null means no editor
    // is open.
    QLineEdit *openEditor() const
    {
        for (QLineEdit *editor : table.viewport()->findChildren<QLineEdit *>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    // Declared before the table, so it is destroyed after the table that shows it.
    QStandardItemModel model;
    KeyHandlingTableView table;
    int beeps = 0;
};

} // namespace

class WidgetsTest final : public QObject {
    Q_OBJECT
private slots:
    void deleteAsksTheDelegateOnceForTheWholeSelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }
    void deleteAsksTheDelegateOnceForTheWholeSelection()
    {
        QFETCH(int, key);
        TableFixture f;
        RecordingDelegate delegate;
        f.table.setKeyHandlingDelegate(&delegate);
        f.selectRows({0, 2});
        QTest::keyClick(&f.table, Qt::Key(key));
        QCOMPARE(delegate.calls.size(), size_t(1));
        QCOMPARE(delegate.calls.front(), &f.table);
        // Rows 0 and 2 arrive as one call that sees both, not as two calls of one row.
        QCOMPARE(delegate.rowsAtCall, qsizetype(2));
        QCOMPARE(f.beeps, 0);
    }

    void deleteWithNothingSelectedBeepsOnlyWithADelegate()
    {
        TableFixture f;
        f.table.clearSelection();
        QTest::keyClick(&f.table, Qt::Key_Delete);
        QCOMPARE(f.beeps, 0); // passed on to the ordinary table

        RecordingDelegate delegate;
        f.table.setKeyHandlingDelegate(&delegate);
        QTest::keyClick(&f.table, Qt::Key_Delete);
        QCOMPARE(f.beeps, 1);
        QVERIFY(delegate.calls.empty());
    }

    void returnEditsTheFirstEditableColumnWithItsTextSelected_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void returnEditsTheFirstEditableColumnWithItsTextSelected()
    {
        QFETCH(int, key);
        TableFixture f;
        f.selectRows({1});
        // Puts the current index on the read-only cell "fixed 1" without touching the selection.
        // An editor holding "text 1" therefore shows that the key moved on to column 1.
        f.table.selectionModel()->setCurrentIndex(f.model.index(1, 0), QItemSelectionModel::NoUpdate);
        QTest::keyClick(&f.table, Qt::Key(key));
        QLineEdit *editor = f.openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("text 1"));
        QCOMPARE(editor->selectedText(), QStringLiteral("text 1"));
        QCOMPARE(f.beeps, 0);
    }

    void returnWithNothingSelectedBeepsAndEditsNothing()
    {
        TableFixture f;
        f.table.clearSelection();
        QTest::keyClick(&f.table, Qt::Key_Return);
        QCOMPARE(f.beeps, 1);
        QVERIFY(!f.openEditor());
    }

    void returnInAReadOnlyTableIsPassedOn()
    {
        TableFixture f;
        // Column 0 is read-only from the fixture, so this leaves no editable cell in any row.
        for (int row = 0; row < 3; ++row)
            f.model.item(row, 1)->setEditable(false);
        f.selectRows({0});
        // Called directly because the return value is what counts: false leaves the key to the
        // ordinary handling.
        QVERIFY(!f.table.performKeyPressFromKeyDown(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier)));
        QVERIFY(!f.table.performKeyPressFromKeyDown(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier)));
    }

    void selectedRowIsTheOneSelectedLast()
    {
        TableFixture f;
        f.selectRows({0, 2});
        // A current row that is itself selected wins, giving 0. Once the current index moves to
        // the unselected row 1, the answer falls back to row 2.
        f.table.selectionModel()->setCurrentIndex(f.model.index(0, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(f.table.selectedRow(), 0);
        f.table.selectionModel()->setCurrentIndex(f.model.index(1, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(f.table.selectedRow(), 2);
    }

    void consoleOutputFollowsTheEndUnlessScrolledUp()
    {
        ConsoleOutputWidget output;
        output.resize(300, 120);
        output.show();
        QVERIFY(QTest::qWaitForWindowExposed(&output));
        QScrollBar *bar = output.verticalScrollBar();
        for (int i = 0; i < 100; ++i)
            output.appendText("line " + std::to_string(i) + "\n");
        // Without a scroll range the next comparison would hold trivially, as 0 against 0.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(bar->maximum() / 2);
        const int reading = bar->value();
        output.appendText("more\nand more\n");
        // The maximum has grown, but the reader's position must not move.
        QCOMPARE(bar->value(), reading);

        bar->setValue(bar->maximum());
        output.appendText("last\n");
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(output.toPlainText().endsWith(QStringLiteral("and more\nlast\n")));
    }

    // A server that answers with 16 MiB of line feeds: the view keeps the newest lines only.
    void consoleOutputKeepsOnlyTheNewestLines()
    {
        ConsoleOutputWidget output;
        output.appendText("first\n");
        output.appendText(std::string(16u << 20, '\n') + "tail\n");
        // The extra block is the empty one after the final line feed.
        QVERIFY(output.document()->blockCount() <= ConsoleOutputWidget::kMaxLines + 1);
        QVERIFY(!output.toPlainText().contains(QStringLiteral("first")));
        for (int i = 0; i < ConsoleOutputWidget::kMaxLines; ++i)
            output.appendText("line " + std::to_string(i) + "\n");
        QVERIFY(output.document()->blockCount() <= ConsoleOutputWidget::kMaxLines + 1);
        QVERIFY(output.toPlainText().endsWith(QStringLiteral("line 9999\n")));
        QVERIFY(!output.toPlainText().contains(QStringLiteral("tail")));
    }

    // A piece of text that ended without a line feed never has the next one
    // joined to its line.
    void consoleOutputStartsEachPieceOnItsOwnLine()
    {
        ConsoleOutputWidget output;
        output.appendText("] status\nTimed out");
        output.appendText("] say hi\n");
        // Empty text adds no blank line.
        output.appendText("");
        output.appendText("done\n");
        QCOMPARE(output.toPlainText(), QStringLiteral("] status\nTimed out\n] say hi\ndone\n"));
    }

    void stepperReportsOnlyTheAdministratorsSteps()
    {
        HistoryStepper stepper;
        QSignalSpy changed(&stepper, &QSpinBox::valueChanged);
        stepper.setMaximum(2);
        stepper.setValue(1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(stepper.value(), 1);
        stepper.stepUp();
        QCOMPARE(changed.count(), 1);
        // A plain QSpinBox would lower its minimum to -5 as well. Here the minimum stays at -1,
        // and the value drops from 2 to -1.
        stepper.setMaximum(-5);
        QCOMPARE(stepper.minimum(), -1);
        QCOMPARE(stepper.value(), -1);
    }
};

QTEST_MAIN(WidgetsTest)
#include "WidgetsTest.moc"
