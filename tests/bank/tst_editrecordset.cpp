// The editors' record set: writes, cancel, delete, and the optimistic-lock checks that keep
// one copy of the program from overwriting another copy's change unseen.
#include "bank/editrecordset.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "support/fulldisk.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QtTest>

using namespace juanzi;
using juanzi::test::valueOf;

namespace {

// A course table of `count` rows ("课程0" … in key order) listed by a record set, and
// another copy of the program on the same file.
struct ListedCourses {
    test::TestEnvironment env;
    QString path = env.createDatabase();
    EditRecordset rs{CurrentDb(), "课程", {"ID", "课程名称"}};
    std::unique_ptr<clsCurrentDb> other;

    explicit ListedCourses(int count) {
        CurrentDb().inWriteTransaction([&] {
            for (int i = 0; i < count; ++i)
                CurrentDb().ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES (?)",
                                   {QString("课程%1").arg(i)});
        });
        rs.Requery();
        other = valueOf(clsCurrentDb::open(path));
    }
};

} // namespace

class TestEditRecordset : public QObject {
    Q_OBJECT

    const QStringList courseFields{"ID", "课程名称"};

    QString courseName(const clsCurrentDb& db, const QVariant& id) {
        return db.LookupField("课程名称", "课程", "\"ID\" = ?", {id});
    }

    // A second connection on the file (another copy of the program) that has renamed the
    // record set's first course since the record set read it.
    std::unique_ptr<clsCurrentDb> renameFirstElsewhere(const QString& path,
                                                       const EditRecordset& rs) {
        auto other = valueOf(clsCurrentDb::open(path));
        if (other)
            other->ExeSql("UPDATE \"课程\" SET \"课程名称\" = 'x' WHERE \"ID\" = ?",
                          {rs.value(0, 0)});
        return other;
    }

private slots:
    void insertGetsKeyAndKeepsOrder() {
        test::TestEnvironment env;
        env.createDatabase();
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        rs.Requery();
        QCOMPARE(rs.CurrentRow(), -1);
        rs.AddNew();
        rs.setValue(1, "数学");
        rs.AddNew(); // leaving the first new row writes it
        QVERIFY(!rs.isNew(0));
        QVERIFY(rs.value(0, 0).toInt() > 0);
        QCOMPARE(courseName(CurrentDb(), rs.value(0, 0)), QString("数学"));
        rs.setValue(1, "语文");
        rs.UpdateBatch();
        QCOMPARE(rs.RecordCount(), 2);
        QVERIFY(rs.value(1, 0).toInt() > rs.value(0, 0).toInt());
        QVERIFY(!rs.hasPendingChanges());
        QCOMPARE(CurrentDb().CountRecords("课程"), 2);
    }

    // The row check sees every write: a refused row is written by no move and no batch,
    // its change stays pending; a value it puts in another form is the one stored.
    void rowCheckRefusesOrReforms() {
        ListedCourses c(3);
        c.rs.setRowCheck([](QVariantList& values) {
            const QString name = values.at(1).toString();
            if (name.startsWith("坏"))
                return QString("不能保存“%1”").arg(name);
            values[1] = name.trimmed();
            return QString();
        });
        c.rs.setValue(1, "坏名字");
        const QVariant first = c.rs.value(0, 0);
        try {
            c.rs.MoveTo(1);
            QFAIL("the move wrote a refused row");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), QString("不能保存“坏名字”"));
        }
        QCOMPARE(c.rs.CurrentRow(), 0);
        QVERIFY(c.rs.isDirty(0));
        QVERIFY_THROWS_EXCEPTION(DbError, c.rs.AddNew());
        QCOMPARE(c.rs.RecordCount(), 3);
        QCOMPARE(courseName(CurrentDb(), first), QString("课程0"));

        // Mended, it is written by the move; Update is refused alike, then writes the form
        // the check gave.
        c.rs.setValue(1, "好名字");
        c.rs.MoveTo(1);
        QCOMPARE(courseName(CurrentDb(), first), QString("好名字"));
        c.rs.setValue(1, "坏");
        QVERIFY_THROWS_EXCEPTION(DbError, c.rs.UpdateBatch());
        QCOMPARE(courseName(CurrentDb(), c.rs.value(1, 0)), QString("课程1"));
        c.rs.setValue(1, "  语文  ");
        c.rs.UpdateBatch();
        QCOMPARE(courseName(CurrentDb(), c.rs.value(1, 0)), QString("语文"));
        QCOMPARE(c.rs.value(1, 1).toString(), QString("语文"));
        QVERIFY(!c.rs.hasPendingChanges());
    }

    void blankNewRowIsStoredAndEmptyTextStaysNull() {
        test::TestEnvironment env;
        env.createDatabase();
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        rs.Requery();
        rs.AddNew();
        rs.setValue(1, ""); // an untouched box: nothing to write
        rs.UpdateBatch();
        QCOMPARE(CurrentDb().CountRecords("课程"), 1);
        QVERIFY(rs.value(0, 1).isNull());
        rs.setValue(1, "");
        QVERIFY(!rs.isDirty(0));
    }

    void cancelDropsNewRowAndRevertsEdit() {
        test::TestEnvironment env;
        env.createDatabase(true);
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        rs.Requery();
        const int count = rs.RecordCount();
        const QVariant name = rs.value(0, 1);
        rs.setValue(1, "改过");
        rs.CancelUpdate();
        QCOMPARE(rs.value(0, 1), name);
        QCOMPARE(rs.CurrentRow(), 0);
        rs.AddNew();
        rs.setValue(1, "新课");
        rs.CancelUpdate();
        QCOMPARE(rs.RecordCount(), count);
        QCOMPARE(rs.CurrentRow(), -1);
        QCOMPARE(CurrentDb().CountRecords("课程"), count);
    }

    void bookmarksFollowTheirRow() {
        test::TestEnvironment env;
        env.createDatabase(true);
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        rs.Requery();
        rs.MoveTo(2);
        const qint64 third = rs.Bookmark();
        rs.MoveTo(0);
        rs.Delete();
        QCOMPARE(rs.rowOfBookmark(third), 1);
        rs.MoveTo(1);
        rs.Delete();
        QCOMPARE(rs.rowOfBookmark(third), -1);
    }

    void deleteMovesToFollowingOrLastRow() {
        test::TestEnvironment env;
        env.createDatabase(true);
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        rs.Requery();
        QCOMPARE(rs.RecordCount(), 3);
        const QVariant third = rs.value(2, 0);
        rs.MoveTo(1);
        rs.Delete();
        QCOMPARE(rs.CurrentRow(), 1);
        QCOMPARE(rs.value(1, 0), third);
        rs.Delete();
        QCOMPARE(rs.CurrentRow(), 0);
        rs.Delete();
        QCOMPARE(rs.CurrentRow(), -1);
        QCOMPARE(CurrentDb().CountRecords("课程"), 0);
    }

    // Reading the current row again shows what the database holds now: another copy's
    // change replaces the pending one, a row deleted elsewhere goes, a new row goes.
    void reloadCurrentShowsDatabaseRow() {
        test::TestEnvironment env;
        const QString path = env.createDatabase(true);
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        rs.Requery();
        rs.setValue(1, "我的");
        auto other = renameFirstElsewhere(path, rs);
        QVERIFY(other);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.SaveCurrent());
        rs.ReloadCurrent();
        QCOMPARE(rs.value(0, 1).toString(), QString("x"));
        QVERIFY(!rs.hasPendingChanges());
        rs.setValue(1, "再改"); // no conflict now
        rs.SaveCurrent();
        QCOMPARE(courseName(*other, rs.value(0, 0)), QString("再改"));

        const QVariant third = rs.value(2, 0);
        rs.MoveTo(1);
        other->ExeSql("DELETE FROM \"课程\" WHERE \"ID\" = ?", {rs.value(1, 0)});
        rs.ReloadCurrent();
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.CurrentRow(), 1);
        QCOMPARE(rs.value(1, 0), third);

        rs.AddNew();
        rs.ReloadCurrent();
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.CurrentRow(), -1);
    }

    void requeryKeepsCurrentKey() {
        test::TestEnvironment env;
        const QString path = env.createDatabase(true);
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        rs.Requery();
        rs.MoveTo(2);
        const QVariant key = rs.value(2, 0);
        auto other = valueOf(clsCurrentDb::open(path));
        QVERIFY(other);
        other->ExeSql("DELETE FROM \"课程\" WHERE \"ID\" = ?", {rs.value(0, 0)});
        rs.RequeryKeepingCurrent();
        QCOMPARE(rs.CurrentRow(), 1);
        QCOMPARE(rs.value(rs.CurrentRow(), 0), key);
        // The current row gone: the first row.
        other->ExeSql("DELETE FROM \"课程\" WHERE \"ID\" = ?", {key});
        rs.RequeryKeepingCurrent();
        QCOMPARE(rs.CurrentRow(), 0);
        QCOMPARE(rs.RecordCount(), 1);
    }

    // Another connection changes or deletes the row after it was read: the write fails,
    // the other change survives, and the pending value is still there to retry or cancel.
    void conflictingWriteIsRefused_data() {
        QTest::addColumn<QString>("otherStatement");
        QTest::addColumn<QString>("errorPart");
        QTest::addColumn<QString>("survivor");
        QTest::newRow("changed")
            << "UPDATE \"课程\" SET \"课程名称\" = '他人的修改' WHERE \"ID\" = ?"
            << "已被其他用户修改"
            << "他人的修改";
        QTest::newRow("letter case changed")
            << "UPDATE \"课程\" SET \"课程名称\" = 'ABC' WHERE \"ID\" = ?"
            << "已被其他用户修改"
            << "ABC";
        QTest::newRow("deleted") << "DELETE FROM \"课程\" WHERE \"ID\" = ?"
                                 << "已被其他用户删除"
                                 << "";
    }
    void conflictingWriteIsRefused() {
        QFETCH(QString, otherStatement);
        QFETCH(QString, errorPart);
        QFETCH(QString, survivor);
        test::TestEnvironment env;
        const QString path = env.createDatabase();
        CurrentDb().ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('abc')");
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        rs.Requery();
        const QVariant id = rs.value(0, 0);

        auto other = valueOf(clsCurrentDb::open(path));
        QVERIFY(other);
        QCOMPARE(other->ExeSql(otherStatement, {id}), 1);

        rs.setValue(1, "我的修改");
        try {
            rs.UpdateBatch();
            QFAIL("the write overwrote another user's change");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(errorPart), qPrintable(e.text()));
        }
        QCOMPARE(courseName(*other, id), survivor);
        QVERIFY(rs.isDirty(0));
        QCOMPARE(rs.value(0, 1).toString(), QString("我的修改"));
        // Adding a row leaves this one: the same write fails the same way, nothing added.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.AddNew());
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(courseName(*other, id), survivor);
    }

    // Every way of writing a row changed elsewhere fails and leaves the row current.
    void conflictingMoveAddAndDeleteAreRefused() {
        test::TestEnvironment env;
        const QString path = env.createDatabase(true);
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        rs.Requery();
        auto other = renameFirstElsewhere(path, rs);
        QVERIFY(other);
        rs.setValue(1, "mine");
        QVERIFY_THROWS_EXCEPTION(DbError, rs.MoveTo(1));
        QCOMPARE(rs.CurrentRow(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.AddNew());
        QCOMPARE(rs.RecordCount(), 3);
        try {
            rs.Delete();
            QFAIL("a changed row was deleted unseen");
        } catch (const DbError& e) {
            QVERIFY(e.text().contains("已被其他用户修改"));
        }
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(other->CountRecords("课程"), 3);
        // Cancel, reread, and the change can be made over the other one knowingly.
        rs.CancelUpdate();
        rs.Requery();
        rs.setValue(1, "mine");
        rs.MoveTo(1);
        QCOMPARE(courseName(*other, rs.value(0, 0)), QString("mine"));
    }

    void modelShowsPendingValues() {
        test::TestEnvironment env;
        env.createDatabase(true);
        EditRecordset rs(CurrentDb(), "课程", courseFields);
        QSignalSpy current(&rs, &EditRecordset::currentRowChanged);
        rs.Requery();
        QCOMPARE(current.count(), 1);
        QCOMPARE(rs.rowCount(), 3);
        QCOMPARE(rs.headerData(1, Qt::Horizontal).toString(), QString("课程名称"));
        const QVariant name = rs.value(0, 1);
        rs.setValue(1, "改");
        QCOMPARE(rs.data(rs.index(0, 1)).toString(), QString("改"));
        QVERIFY(!(rs.flags(rs.index(0, 1)) & Qt::ItemIsEditable));
        rs.setValue(1, name); // typed back as it was read: nothing left to write
        QVERIFY(!rs.hasPendingChanges());
        QCOMPARE(rs.data(rs.index(0, 1)), name);
    }

    // Values are read a page of rows at a time: every row is counted and shows its own
    // values on both sides of a page boundary, and the current row survives a requery.
    void largeTableReadByPages() {
        ListedCourses courses(1000);
        EditRecordset& rs = courses.rs;
        QCOMPARE(rs.RecordCount(), 1000);
        for (const int row : {256, 255, 257, 0, 254, 999, 512, 511})
            QCOMPARE(rs.data(rs.index(row, 1)).toString(), QString("课程%1").arg(row));
        rs.MoveTo(700);
        rs.setValue(1, "改过");
        rs.RequeryKeepingCurrent(); // the change was written by nothing: dropped
        QCOMPARE(rs.CurrentRow(), 700);
        QCOMPARE(rs.value(1).toString(), QString("课程700"));
        rs.AddNew();
        rs.setValue(1, "新课程");
        rs.MoveTo(300);
        QCOMPARE(rs.RecordCount(), 1001);
        QCOMPARE(rs.value(1000, 1).toString(), QString("新课程"));
        QCOMPARE(rs.value(300, 1).toString(), QString("课程300"));
    }

    // Another copy changes or deletes a row before its page is read: a changed row shows
    // and takes a change without conflict; a deleted row keeps its place, shows its key,
    // and writing or deleting it says it was deleted.
    void rowChangedElsewhereBeforeItsPageIsRead() {
        ListedCourses courses(600);
        EditRecordset& rs = courses.rs;
        QVERIFY(courses.other);
        const QVariant changedKey = courses.other->LookupFirstValue(
            "SELECT \"ID\" FROM \"课程\" WHERE \"课程名称\" = '课程300'");
        const QVariant deletedKey = courses.other->LookupFirstValue(
            "SELECT \"ID\" FROM \"课程\" WHERE \"课程名称\" = '课程301'");
        courses.other->ExeSql("UPDATE \"课程\" SET \"课程名称\" = '他人的修改' WHERE \"ID\" = ?",
                              {changedKey});
        courses.other->ExeSql("DELETE FROM \"课程\" WHERE \"ID\" = ?", {deletedKey});

        rs.MoveTo(300);
        QCOMPARE(rs.value(1).toString(), QString("他人的修改"));
        rs.setValue(1, "我的修改");
        rs.MoveTo(301);
        QCOMPARE(courseName(*courses.other, changedKey), QString("我的修改"));

        QCOMPARE(rs.RecordCount(), 600);
        QCOMPARE(rs.value(0).toString(), deletedKey.toString());
        QVERIFY(rs.value(1).isNull());
        rs.setValue(1, "写不进去");
        try {
            rs.SaveCurrent();
            QFAIL("a row deleted elsewhere was written");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains("已被其他用户删除"), qPrintable(e.text()));
        }
        rs.CancelUpdate();
        QVERIFY_THROWS_EXCEPTION(DbError, rs.Delete());
        QCOMPARE(rs.CurrentRow(), 301);
        QCOMPARE(courses.other->CountRecords("课程"), 599);
    }

    // A page that cannot be read shows blank in the grid; a move to it reports why and
    // leaves the current row where it was.
    void unreadablePageShowsBlankAndRefusesTheMove() {
        ListedCourses courses(300);
        EditRecordset& rs = courses.rs;
        QVERIFY(courses.other);
        courses.other->executeUnprepared("ALTER TABLE \"课程\" RENAME TO \"别处\"");
        QVERIFY(rs.data(rs.index(299, 1)).isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.MoveTo(299));
        QCOMPARE(rs.CurrentRow(), 0);
        QCOMPARE(rs.value(1).toString(), QString("课程0"));
    }

    void newRowOnFullDiskSaysSoAndStaysPending() {
        JUANZI_FILES_ONLY();
        test::FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const auto db = valueOf(createDatabaseFile(disk.folder() + "Data.mdb"));
        QVERIFY(db);
        EditRecordset rs(*db, "课程", courseFields);
        rs.Requery();
        rs.AddNew();
        rs.setValue(1, QString(9000, 'x'));
        disk.fill();
        QString why;
        try {
            rs.UpdateBatch();
        } catch (const DbError& e) {
            why = e.text();
        }
        QVERIFY2(why.startsWith("磁盘已满"), qPrintable(why));
        QVERIFY(rs.isNew(0));
        disk.release();
        rs.UpdateBatch();
        QCOMPARE(db->CountRecords("课程"), 1);
    }
};

QTEST_GUILESS_MAIN(TestEditRecordset)
#include "tst_editrecordset.moc"
