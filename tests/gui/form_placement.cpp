/*
 * Checks that a window's position and size are saved to the settings store under its object name
 * and put back on a later window of the same name. The window() helper gives every window the same
 * 300x200 geometry at (40, 50), so any value left unchanged by a restore is known in advance. The
 * store sends its warnings to the shared RecordingPrompt. The store and prompt are members of the
 * one test object, so values written in one slot stay for later slots, and each slot uses its own
 * window name.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "base/RecordingPrompt.h"
#include "base/TLog.h"
#include "base/settings/SettingsStore.h"
#include "base/ui/FormPlacement.h"

class FormPlacementTest : public QObject {
    Q_OBJECT

    TLog log{QString()};
    RecordingPrompt prompt;
    // Store warnings go to the prompt so that saveWritesFourNamedValues can check that none
    // appeared.
    SettingsStore store{
        SettingsFolders::fromEnvironment(), log, [this](const QString &text) { prompt.warning(text); }};

    static std::unique_ptr<QWidget> window(const QString &name)
    {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(name);
        w->setGeometry(40, 50, 300, 200);
        return w;
    }

private slots:
    void saveWritesFourNamedValues()
    {
        auto phone = window(QStringLiteral("Phone"));
        phone->move(33, 44);
        phone->resize(321, 234);
        SaveFormPlacement(store, *phone);
        // Keys are the object name plus l, t, w or h. The -1 default makes a missing key fail the
        // compare instead of matching.
        QCOMPARE(store.ReadSettingInteger({}, QStringLiteral("Phonel"), -1), 33);
        QCOMPARE(store.ReadSettingInteger({}, QStringLiteral("Phonet"), -1), 44);
        QCOMPARE(store.ReadSettingInteger({}, QStringLiteral("Phonew"), -1), 321);
        QCOMPARE(store.ReadSettingInteger({}, QStringLiteral("Phoneh"), -1), 234);

        // A fresh window at the default geometry shows that the restore comes from the store and
        // not from the first window.
        auto again = window(QStringLiteral("Phone"));
        RestoreFormPlacement(store, *again);
        QCOMPARE(again->pos(), QPoint(33, 44));
        QCOMPARE(again->size(), QSize(321, 234));
        QVERIFY(prompt.shown().isEmpty());
    }

    void restoreAppliesOnlyStoredValues()
    {
        // Only the width is stored, so the restore must leave the position (40, 50) and the height
        // 200 from window().
        store.WriteSettingInteger({}, QStringLiteral("TermFormw"), 410);
        auto term = window(QStringLiteral("TermForm"));
        const QPoint pos = term->pos();
        RestoreFormPlacement(store, *term);
        QCOMPARE(term->pos(), pos);
        QCOMPARE(term->size(), QSize(410, 200));
    }

    void restoreNeverCutsContent()
    {
        // A stored 10x10 is smaller than the label's 150x80 minimum, so the restore must not
        // shrink the window below what its layout needs.
        store.WriteSettingInteger({}, QStringLiteral("screditw"), 10);
        store.WriteSettingInteger({}, QStringLiteral("scredith"), 10);
        auto editor = window(QStringLiteral("scredit"));
        auto *layout = new QVBoxLayout(editor.get());
        auto *label = new QLabel(QStringLiteral("a label that needs room"));
        label->setMinimumSize(150, 80);
        layout->addWidget(label);
        RestoreFormPlacement(store, *editor);
        QVERIFY(editor->width() >= 150);
        QVERIFY(editor->height() >= 80);
    }
};

QTEST_MAIN(FormPlacementTest)
#include "form_placement.moc"
