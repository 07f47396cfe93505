#include <gtest/gtest.h>

#include "data/credential_filter.h"
#include "data/engine.h"

namespace BrevView::test {
namespace {

using data::CredentialFilter;
using data::DisplayPath;

TEST(CredentialFilterTest, TheDisplayOfAServerUriKeepsTheServerAndTheDatabaseAlone)
{
    EXPECT_EQ(DisplayPath(QStringLiteral("postgresql://bob:S3cretPW@db.example.com:5433/sales?sslmode=require")),
              QStringLiteral("postgresql://db.example.com:5433/sales"));
    EXPECT_EQ(DisplayPath(QStringLiteral("postgresql://db.example.com/sales?user=bob&password=S3cretPW")),
              QStringLiteral("postgresql://db.example.com/sales"));
    EXPECT_EQ(DisplayPath(QStringLiteral("postgres:///sales?host=/run/postgresql")),
              QStringLiteral("postgres:///sales"));
}

TEST(CredentialFilterTest, APasswordHoldingAQuestionMarkAnAtOrASlashIsNotShownInTheDisplay)
{
    EXPECT_EQ(DisplayPath(QStringLiteral("postgresql://bob:se?cretPW@host/db")),
              QStringLiteral("postgresql://host/db"));
    EXPECT_EQ(DisplayPath(QStringLiteral("postgresql://bob:se@cretPW@host/db?sslmode=require")),
              QStringLiteral("postgresql://host/db"));
    EXPECT_EQ(DisplayPath(QStringLiteral("postgresql://bob:se/cretPW@host/db")),
              QStringLiteral("postgresql://host/db"));
    EXPECT_EQ(DisplayPath(QStringLiteral("postgresql://bob:S3cretPW@[::1/brev")),
              QStringLiteral("postgresql://[::1/brev"));
}

TEST(CredentialFilterTest, AMistypedSchemeIsShownWithoutItsUserInformation)
{
    EXPECT_EQ(DisplayPath(QStringLiteral("postgresq://bob:S3cretPW@host/db")), QStringLiteral("postgresq://host/db"));
    // A file path is a file path.
    EXPECT_EQ(DisplayPath(QStringLiteral("/home/bob/ibo@work.db")), QStringLiteral("/home/bob/ibo@work.db"));
}

TEST(CredentialFilterTest, AnEnginesMessageLosesThePasswordTheUserAndTheUriItEchoes)
{
    const QString uri = QStringLiteral("postgresql://zelda_rep:S3cret%Pw-9q@127.0.0.1:5432/brevtest");
    const CredentialFilter filter(uri, QString(), QString());
    const QString cleaned =
        filter.Clean(QStringLiteral("invalid percent-encoded token: \"zelda_rep:S3cret%Pw-9q\" in ") + uri);
    EXPECT_FALSE(cleaned.contains(QStringLiteral("Pw-9q"))) << cleaned.toStdString();
    EXPECT_FALSE(cleaned.contains(QStringLiteral("zelda_rep"))) << cleaned.toStdString();
    EXPECT_TRUE(cleaned.contains(QStringLiteral("postgresql://127.0.0.1:5432/brevtest"))) << cleaned.toStdString();
}

TEST(CredentialFilterTest, TheUserAnAuthenticationMessageNamesIsLeftOut)
{
    const CredentialFilter filter(QStringLiteral("postgresql://127.0.0.1/brevtest"), QStringLiteral("zelda_rep"),
                                  QStringLiteral("S3cret-Pw-9q"));
    EXPECT_EQ(filter.Clean(QStringLiteral("FATAL:  password authentication failed for user \"zelda_rep\"")),
              QStringLiteral("FATAL:  password authentication failed for the user"));
    EXPECT_EQ(filter.Clean(QStringLiteral("FATAL:  role \"someone\" does not exist")),
              QStringLiteral("FATAL:  the role does not exist"));
}

TEST(CredentialFilterTest, PercentEscapedAndOptionPasswordsAreHiddenAsWrittenAndAsDecoded)
{
    const QString uri = QStringLiteral("postgresql://h/db?user=zelda_rep&password=S3cret%2DPw-9q&sslmode=require");
    const CredentialFilter filter(uri, QString(), QString());
    const QString cleaned = filter.Clean(QStringLiteral("a: S3cret%2DPw-9q b: S3cret-Pw-9q c: zelda_rep"));
    EXPECT_EQ(cleaned, QStringLiteral("a: *** b: *** c: ***"));
    EXPECT_EQ(filter.Display(), QStringLiteral("postgresql://h/db"));
}

TEST(CredentialFilterTest, ADatabaseNamedLikeTheUserStaysInTheMessage)
{
    const CredentialFilter filter(QStringLiteral("postgresql://h/sales"), QStringLiteral("sales"),
                                  QStringLiteral("S3cret-Pw-9q"));
    EXPECT_EQ(filter.Clean(QStringLiteral("database \"sales\" does not exist")),
              QStringLiteral("database \"sales\" does not exist"));
}

}  // namespace
}  // namespace BrevView::test
