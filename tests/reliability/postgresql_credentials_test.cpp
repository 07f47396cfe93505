// Credentials inside the connection URI, or given through the settings object, with every
// way a password can upset libpq's parser: none of them may reach a description, a trace
// file, a watcher's error, standard error or the settings file. On the real test server.

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <brevview/brevview.h>

#include "support/pg_test_server.h"
#include "support/secret_search.h"
#include "support/test_env.h"

namespace BrevView::test {
namespace {

const QByteArray kUser = "zelda_rep_71";
const QByteArray kPasswordTail = "Pw-9q";  // in every spelling of the password below

class PostgreSQLCredentials : public TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        if (!OnPostgreSQL())
            GTEST_SKIP() << "libpq's own messages";
        server_ = PgTestServer::FromEnvironment();
        CreateIboDatabase();
        // The user exists, with another password: the server says whom it refused.
        GrantRole(QString::fromLatin1(kUser), QStringLiteral("An0ther-one"), RoleRights::ReadOnly);
        host_ = QStringLiteral("127.0.0.1:") + server_.port;
    }
    // Everything a failing refresh and a failing watcher say, for `path` and the settings'
    // user and password.
    QStringList Said(const QString& path, const QByteArray& user = {}, const QByteArray& password = {})
    {
        QStringList said;
        qputenv("BREV_DATABASE", path.toUtf8());
        qputenv("BREV_USER", user);
        qputenv("BREV_PASSWORD", password);
        try {
            FlatView view;
            view.Refresh();
            said << QStringLiteral("no error");
        } catch (const RuntimeError& e) {
            said << QString::number(e.number()) + QLatin1Char(' ') + e.description();
        }
        ChangeWatcher watcher;
        QSignalSpy errors(&watcher, &ChangeWatcher::ErrorRaised);
        watcher.start();
        QElapsedTimer clock;
        clock.start();
        while (errors.isEmpty() && clock.elapsed() < 5000)
            QTest::qWait(20);
        for (const QList<QVariant>& e : errors)
            said << e.at(0).toString() + QLatin1Char(' ') + e.at(2).toString();
        return said;
    }

    PgTestServer server_;
    QString host_;
};

TEST_F(PostgreSQLCredentials, NoSpellingOfAPasswordOrAUserReachesAnErrorATraceStandardErrorOrTheSettings)
{
    qputenv("BREV_TRACE", TempPath(QStringLiteral("trace.log")).toLocal8Bit());
    qunsetenv("PGPASSFILE");
    const QString u = QString::fromLatin1(kUser);
    const QStringList uris{
        QStringLiteral("postgresql://%1:S3cret-Pw-9q@[::1/brevtest").arg(u),                     // malformed
        QStringLiteral("postgresql://%1:S3cret%Pw-9q@%2/brevtest").arg(u, host_),                // a raw '%'
        QStringLiteral("postgresql://%1:S3c?ret-Pw-9q@%2/brevtest").arg(u, host_),               // '?'
        QStringLiteral("postgresql://%1:S3c@ret-Pw-9q@%2/brevtest").arg(u, host_),               // '@'
        QStringLiteral("postgresql://%1:S3c/ret-Pw-9q@%2/brevtest").arg(u, host_),               // '/'
        QStringLiteral("postgresql://%1:S3cret%2DPw-9q@%2/brevtest").arg(u, host_),              // escaped
        QStringLiteral("postgresql://%1/brevtest?user=%2&password=S3cret-Pw-9q").arg(host_, u),  // options
        QStringLiteral("postgresq://%1:S3cret-Pw-9q@%2/brevtest").arg(u, host_),                 // the scheme mistyped
    };
    auto errors = std::make_unique<StandardErrorToFile>(TempPath(QStringLiteral("stderr.txt")));
    ASSERT_TRUE(errors->ok());
    QStringList said;
    for (const QString& uri : uris)
        said << Said(uri);
    // Through the settings object: a wrong password for a real user.
    said << Said(server_.uri, kUser, "S3cret-Pw-9q");
    errors.reset();
    qunsetenv("BREV_TRACE");
    qunsetenv("BREV_PASSWORD");

    for (const QString& s : said) {
        EXPECT_FALSE(s.contains(QString::fromLatin1(kPasswordTail))) << s.toStdString();
        EXPECT_FALSE(s.contains(QString::fromLatin1(kUser))) << s.toStdString();
        EXPECT_FALSE(s.startsWith(QStringLiteral("no error"))) << s.toStdString();
    }
    // What was said names what failed: a number and the server or the file.
    EXPECT_TRUE(said.join('\n').contains(host_)) << said.join('\n').toStdString();
    QFile trace(TempPath(QStringLiteral("trace.log")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains("ERROR "));
    EXPECT_EQ(FilesContaining(TempPath(QString()), kPasswordTail), QStringList());
    EXPECT_EQ(FilesContaining(TempPath(QString()), kUser), QStringList());
}

}  // namespace
}  // namespace BrevView::test
