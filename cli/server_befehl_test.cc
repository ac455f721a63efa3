#include "cli/server_befehl.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/taluvek.h"
#include "data/connections.h"
#include "data/sql_text.h"
#include "engine/db_engine.h"
#include "engine/recordset.h"
#include "engine/schema.h"
#include "platform/module_state.h"
#include "server/file_table.h"
#include "server/pg_statement.h"
#include "support/fake_host.h"
#include "support/pg_cluster.h"
#include "support/test_support.h"

namespace vx::cli {
namespace {

using testing::PgCluster;
using testing::PgConnection;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The tables of a database file.
std::vector<std::string> TablesOf(const std::string& host_path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(host_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<std::string> tables;
  sqlite3_stmt* list = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                     "'sqlite%' AND name <> 'vx_password'",
                     -1, &list, nullptr);
  while (sqlite3_step(list) == SQLITE_ROW) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
  }
  sqlite3_finalize(list);
  sqlite3_close(db);
  return tables;
}

// Whether the server's text `text` holds the engine's value `value`.
bool SameValue(const Variant& value, const char* text, bool is_null) {
  if (value.IsNull()) return is_null;
  if (is_null) return false;
  if (const bool* b = value.get_if<bool>()) return std::string(text) == (*b ? "-1" : "0");
  if (const Date* d = value.get_if<Date>()) return FormatDateTime(*d) == text;
  if (const double* d = value.get_if<double>()) return std::strtod(text, nullptr) == *d;
  if (const Currency* c = value.get_if<Currency>()) {
    return std::llround(std::strtod(text, nullptr) * 10000) == c->scaled;
  }
  if (const ByteArray* bytes = value.get_if<ByteArray>()) {
    size_t length = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    bool same = ByteArray(raw, raw + length) == *bytes;
    PQfreemem(raw);
    return same;
  }
  if (const int16_t* i = value.get_if<int16_t>()) return std::stol(text) == *i;
  if (const int32_t* i = value.get_if<int32_t>()) return std::stol(text) == *i;
  if (const uint8_t* i = value.get_if<uint8_t>()) return std::stol(text) == *i;
  if (const std::string* s = value.get_if<std::string>()) return *s == text;
  return false;
}

class ServerBefehlTest : public ::testing::Test {
 protected:
  ServerBefehlTest()
      : home_env_("TARVANO_HOME", dir_.path()), ini_env_("TARVANO_INI", {}) {
    State() = ModuleState{};
  }
  ~ServerBefehlTest() override { State() = ModuleState{}; }

  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    State() = ModuleState{};
    return RunTaluvek(args, out_, err_);
  }
  std::string File(const std::string& name) const { return dir_.File(name); }
  const std::string& home() const { return dir_.path(); }

  // Every row of every table of the file at `host_path` is on the server,
  // in the table of the same name with `prefix` before it, among the rows
  // that meet `condition` (none: the whole table), and no other row there.
  void ExpectEveryRowOnServer(PGconn* server, const std::string& host_path,
                              const std::string& condition, const std::string& prefix = "") {
    dao::DBEngine engine;
    DbHandle db = engine.OpenDatabase(host_path, false, true,
                                      std::string(kBareConnect) + kSuitePassword);
    for (const std::string& table : TablesOf(host_path)) {
      SCOPED_TRACE(host_path + " " + table);
      RsHandle rs = db->OpenRecordset("SELECT * FROM [" + table + "]");
      std::string columns;
      for (int32_t c = 0; c < rs->Fields().Count(); ++c) {
        columns += (c ? ", " : "") + server::QuoteIdentifier(server, Lower(rs->Fields()[c].Name()));
      }
      server::PgResult rows = server::RunStatement(
          server, "SELECT " + columns + " FROM " +
                      server::QuoteIdentifier(server, Lower(prefix + table)) +
                      (condition.empty() ? "" : " WHERE " + condition));
      int matched = 0;
      std::vector<bool> used(static_cast<size_t>(PQntuples(rows.get())), false);
      for (; !rs->Eof(); rs->MoveNext()) {
        for (int row = 0; row < PQntuples(rows.get()); ++row) {
          if (used[static_cast<size_t>(row)]) continue;
          bool same = true;
          for (int32_t c = 0; c < rs->Fields().Count() && same; ++c) {
            same = SameValue(rs->Fields()[c].Value(), PQgetvalue(rows.get(), row, c),
                             PQgetisnull(rows.get(), row, c));
          }
          if (same) {
            used[static_cast<size_t>(row)] = true;
            ++matched;
            break;
          }
        }
      }
      EXPECT_EQ(matched, rs->RecordCount());
      EXPECT_EQ(PQntuples(rows.get()), rs->RecordCount());
    }
  }
  void ExpectEveryRowOnServer(PGconn* server, const std::string& host_path, int32_t vid) {
    ExpectEveryRowOnServer(server, host_path, vid != 0 ? "vid = " + std::to_string(vid) : "");
  }

  // A database file with a measurement table of awkward values, then the
  // tables and rows of `more`.
  void MakeDatabaseFile(const std::string& host_path, const std::string& more) {
    dao::CreateDatabase(host_path,
                        "CREATE TABLE TabMassen (ID COUNTER, KennVon TEXT(20), Menge DOUBLE, "
                        "Notiz MEMO, Datum DATETIME, Fertig YESNO, Preis CURRENCY, "
                        "Bild LONGBINARY);\n" + more,
                        kSuitePassword);
    dao::DBEngine engine;
    DbHandle db = engine.OpenDatabase(host_path, false, false,
                                      std::string(kBareConnect) + kSuitePassword);
    RsHandle rs = db->OpenRecordset("TabMassen", Variant(dao::kOpenDynaset));
    const std::vector<std::vector<std::pair<const char*, Variant>>> rows = {
        {{"KennVon", Variant("EKM")}, {"Menge", Variant(0.1)},
         {"Notiz", Variant("Tab\tZeile\nRück\\strich O'Neil Größe\r")},
         {"Datum", Variant(DateFromParts(2024, 2, 29, 13, 45, 7))}, {"Fertig", Variant(true)},
         {"Preis", Variant(Currency{-12345678})},
         {"Bild", Variant(ByteArray{0, 1, 255, '\\', '\t', '\n'})}},
        {{"KennVon", Variant("EKF")}, {"Menge", Variant(123456789012345678.0)},
         {"Fertig", Variant(false)}},
        {{"KennVon", Variant("\\N")}, {"Menge", Variant(1e-300)}, {"Notiz", Variant("")}},
    };
    for (const auto& row : rows) {
      rs->AddNew();
      for (const auto& [column, value] : row) rs->Fields()[column].SetValue(value);
      rs->Update();
    }
    rs->Close();
    db->Close();
  }

  // A project file of the kind EK.
  void MakeProjectFile(const std::string& host_path) {
    MakeDatabaseFile(host_path,
                     "CREATE TABLE Elprj_Header (Nr LONG, Bez TEXT(100));\n"
                     "CREATE TABLE Eigene (Wert SHORT);\n"
                     "INSERT INTO Elprj_Header (Nr, Bez) VALUES (1, 'Kopf')");
  }
  // An LV file, or one of its companions (the suite's copies of it).
  void MakeLvFile(const std::string& host_path, const std::string& oz = "01.0010") {
    MakeDatabaseFile(host_path, "CREATE TABLE Preis (OZ TEXT(20), EP CURRENCY, Stand DATETIME);\n"
                                "INSERT INTO Preis (OZ, EP, Stand) VALUES (" + SqlText(oz) +
                                    ", 12.5, #2024-03-01 08:00:00#)");
  }

  testing::TempDir dir_;
  testing::ScopedEnv home_env_;
  testing::ScopedEnv ini_env_;
  testing::FakeHost host_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(ServerBefehlTest, UebernehmenMovesEveryRowOfTheSampleInstallationAndChecksIt) {
  VX_PG_CLUSTER_OR_SKIP(cluster);
  const std::string database = cluster->NewDatabase();
  const std::string connection = cluster->ConnectionString(database);
  ASSERT_EQ(Run({"einrichten", home(), "--beispiel"}), 0) << err_.str();
  MakeProjectFile(File("PROJEKT/4711.VX3EK"));
  // A file of the same name shares the EK file's lock file.
  MakeDatabaseFile(File("PROJEKT/4711.VX3RB"), "CREATE TABLE Rb (Nr LONG)");
  testing::WriteFile(File("PROJEKT/4711__Brief.VX3BR"), std::string("Brief\0mit Null", 14));
  // An LV file with two companions, and one whose LV file is gone.
  MakeLvFile(File("LV/4711__01.VX3LV"));
  MakeLvFile(File("LV/4711__01.VX3L1"), "01.0020");
  MakeLvFile(File("LV/4711__01.VX3LX"), "O'Neil");
  MakeLvFile(File("LV/4712__02.vx3lr"));
  // A shared database beyond the three, a database of the office's own, a
  // structure template and a temporary copy, which stay.
  dao::CreateDatabase(File("PROJEKT/DPOOL.VX3DB"),
                      "CREATE TABLE Pool (Name TEXT(50));\n"
                      "INSERT INTO Pool (Name) VALUES ('Bagger')",
                      kSuitePassword);
  MakeDatabaseFile(File("PROJEKT/Auswertung.VX3DB"), "CREATE TABLE Notizen (T MEMO)");
  dao::CreateDatabase(File("PROJEKT/EIGENSTRUK.VX3DB"), "CREATE TABLE Muster (A LONG)",
                      kSuitePassword);
  MakeProjectFile(File("PROJEKT/~KV0001.VX3EK"));

  ASSERT_EQ(Run({"server", "uebernehmen", "--server", connection}), 0) << err_.str();
  const std::string out = out_.str();
  // Not on a terminal: a line per file, counted.
  EXPECT_NE(out.find("] T:\\PROJEKT\\4711.VX3EK: 3 Tabellen, 4 Zeilen, Dateinummer "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[1/12] T:\\PROJEKT\\PROJEKT.VX3DB: "), std::string::npos) << out;
  EXPECT_NE(out.find("[12/12] T:\\PROJEKT\\4711__Brief.VX3BR: Dokument (TEXTE)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("T:\\LV\\4711__01.VX3LX: 2 Tabellen, 4 Zeilen, Vorlage LV\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("12 Dateien mit "), std::string::npos) << out;
  for (const char* stays : {"EIGENSTRUK", "~KV0001", "\x1b["}) {
    EXPECT_EQ(out.find(stays), std::string::npos) << stays;
  }

  PgConnection server = cluster->Connect(database);
  ExpectEveryRowOnServer(server.get(), File("PROJEKT/PROJEKT.VX3DB"), 0);
  ExpectEveryRowOnServer(server.get(), File("LIZENZ/USER.VX3DB"), 0);
  ExpectEveryRowOnServer(server.get(), File("SYSTEM/Language2.vx3db"), 0);
  ExpectEveryRowOnServer(server.get(), File("PROJEKT/DPOOL.VX3DB"), 0);
  const int32_t vid = server::FileNumberOf(server.get(), "T:\\PROJEKT\\4711.VX3EK");
  ASSERT_GT(vid, 0);
  ExpectEveryRowOnServer(server.get(), File("PROJEKT/4711.VX3EK"), vid);
  ExpectEveryRowOnServer(server.get(), File("PROJEKT/4711.VX3RB"),
                         server::FileNumberOf(server.get(), "T:\\PROJEKT\\4711.VX3RB"));
  const int32_t own = server::FileNumberOf(server.get(), "T:\\PROJEKT\\Auswertung.VX3DB");
  ASSERT_GT(own, 0);
  ExpectEveryRowOnServer(server.get(), File("PROJEKT/Auswertung.VX3DB"), own);
  const int32_t lv = server::FileNumberOf(server.get(), "T:\\LV\\4711__01.VX3LV");
  ASSERT_GT(lv, 0);
  ExpectEveryRowOnServer(server.get(), File("LV/4711__01.VX3LV"), lv);
  // Each companion a saved set of its name, its rows marked with the LV
  // file's number (0 without one).
  for (const auto& [name, number] : {std::pair<std::string, int32_t>{"4711__01.VX3L1", lv},
                                     {"4711__01.VX3LX", lv},
                                     {"4712__02.vx3lr", 0}}) {
    SCOPED_TRACE(name);
    ExpectEveryRowOnServer(server.get(), File("LV/" + name),
                           "sicherungsname = " + SqlText(name) +
                               " AND vid = " + std::to_string(number),
                           "SAVLV__");
    EXPECT_EQ(server::RunForValue(server.get(), "SELECT Typ FROM Vorlagen WHERE Filename = $1",
                                  {name}),
              "LV");
  }
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT count(*) FROM vxdateien"), "4");
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT to_regclass('muster') IS NULL"), "t");
  EXPECT_EQ(server::RunForValue(server.get(),
                                "SELECT octet_length(DateiBLOB) FROM VXFiles WHERE "
                                "Dateiname = '4711__Brief.VX3BR' AND Dateityp = 'TEXTE'"),
            "14");
  // A table only the file had is held to its files like the others.
  EXPECT_EQ(server::RunForValue(server.get(),
                                "SELECT relrowsecurity AND relforcerowsecurity FROM pg_class "
                                "WHERE relname = 'eigene'"),
            "t");
  EXPECT_EQ(err_.str().find("Warnung"), std::string::npos);
  // New rows number on after the moved ones.
  EXPECT_EQ(server::RunForValue(server.get(),
                                "INSERT INTO Projekt (ProNr) VALUES ('neu') RETURNING Id"),
            "3");
  const std::string settings = testing::ReadFile(File("Tarvano.INI"));
  EXPECT_NE(settings.find("DatenbankArt=2"), std::string::npos);
  EXPECT_NE(settings.find("Verbindung=" + connection), std::string::npos);

  // A second run is refused and changes nothing: the installation works on
  // the server now ...
  EXPECT_EQ(Run({"server", "uebernehmen"}), 1);
  EXPECT_NE(err_.str().find("arbeitet schon mit dem Server"), std::string::npos) << err_.str();
  // ... and had it not switched, the server holds its data already.
  testing::WriteFile(File("Tarvano.INI"),
                     std::regex_replace(settings, std::regex("DatenbankArt=2"), "DatenbankArt=1"));
  EXPECT_EQ(Run({"server", "uebernehmen", "--server", connection}), 1);
  EXPECT_NE(err_.str().find("hält schon Daten dieser Installation"), std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find("T:\\PROJEKT\\PROJEKT.VX3DB (Tabelle "), std::string::npos);
  EXPECT_NE(err_.str().find("T:\\LV\\4711__01.VX3L1 (Vorlage 4711__01.VX3L1)"),
            std::string::npos);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT count(*) FROM Projekt"), "3");
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT count(*) FROM Vorlagen"), "3");
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT count(*) FROM vxdateien"), "4");
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT count(*) FROM savlv__preis"), "3");
}

TEST_F(ServerBefehlTest, AFailedMoveLeavesNothingOnTheServerAndTheInstallationOnItsFiles) {
  VX_PG_CLUSTER_OR_SKIP(cluster);
  const std::string database = cluster->NewDatabase();
  const std::string connection = cluster->ConnectionString(database);
  ASSERT_EQ(Run({"einrichten", home(), "--beispiel"}), 0) << err_.str();
  MakeProjectFile(File("PROJEKT/4711.VX3EK"));
  MakeLvFile(File("LV/4711__01.VX3LV"));
  MakeLvFile(File("LV/4711__01.VX3L1"));
  // The last companion fails: its prices are no numbers, as the server's
  // saved prices are since the first companion.
  MakeDatabaseFile(File("LV/4711__01.VX3LX"),
                   "CREATE TABLE Preis (OZ TEXT(20), EP TEXT(20));\n"
                   "INSERT INTO Preis (OZ, EP) VALUES ('01.0010', 'zwölf')");
  testing::WriteFile(File("PROJEKT/4711__Brief.VX3BR"), "Brief");

  // A companion somebody has open stops the move before it starts; its LV
  // file's hold covers it.
  {
    dao::DBEngine engine;
    DbHandle open = engine.OpenDatabase(File("LV/4711__01.VX3L1"), false, true,
                                        std::string(kBareConnect) + kSuitePassword);
    EXPECT_EQ(Run({"server", "uebernehmen", "--server", connection}), 1);
    EXPECT_NE(err_.str().find("3045"), std::string::npos) << err_.str();
    EXPECT_EQ(out_.str(), "");
  }
  PgConnection server = cluster->Connect(database);
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT count(*) FROM Projekt"), "0");

  EXPECT_EQ(Run({"server", "uebernehmen", "--server", connection}), 1);
  EXPECT_NE(err_.str().find("T:\\LV\\4711__01.VX3LX: "), std::string::npos) << err_.str();
  EXPECT_NE(out_.str().find("T:\\LV\\4711__01.VX3LX: nicht gelungen\n"), std::string::npos)
      << out_.str();
  for (const char* table : {"Projekt", "vxdateien", "TabMassen", "Preis", "Vorlagen",
                            "SAVLV__Preis", "SAVLV__TabMassen", "VXFiles"}) {
    EXPECT_EQ(server::RunForValue(server.get(), std::string("SELECT count(*) FROM ") + table),
              "0")
        << table;
  }
  EXPECT_EQ(testing::ReadFile(File("Tarvano.INI")).find("DatenbankArt=2"), std::string::npos);

  // With the file put right, the move goes through.
  std::filesystem::remove(File("LV/4711__01.VX3LX"));
  MakeLvFile(File("LV/4711__01.VX3LX"));
  EXPECT_EQ(Run({"server", "uebernehmen", "--server", connection}), 0) << err_.str();
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT count(*) FROM SAVLV__Preis"), "2");
}

TEST_F(ServerBefehlTest, UebernehmenAnswersWithItsExitCodesAndNeverShowsAPassword) {
  EXPECT_EQ(Run({"server", "uebernehmen", "--help"}), 0);
  EXPECT_NE(out_.str().find("Aufruf: taluvek [--ini NAME] server uebernehmen"),
            std::string::npos);
  EXPECT_NE(out_.str().find(".VX3L1"), std::string::npos) << out_.str();
  EXPECT_EQ(Run({"server", "uebernehmen", "--sever", "x"}), 2);
  EXPECT_EQ(Run({"server", "uebernehmen"}), 2);
  EXPECT_NE(err_.str().find("keine Verbindung angegeben"), std::string::npos) << err_.str();
  EXPECT_EQ(Run({"server", "uebernehmen", "--server", "host=/tmp dbname=vx password=geheim"}),
            2);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str().find("geheim"), std::string::npos) << err_.str();
  // A server nobody listens for.
  EXPECT_EQ(Run({"server", "uebernehmen", "--server",
                 "host=" + File("nirgends") + " dbname=vx user=anna connect_timeout=2"}),
            1);
  EXPECT_NE(err_.str().find("keine Verbindung zum Server"), std::string::npos) << err_.str();
  EXPECT_EQ(testing::ReadFile(File("Tarvano.INI")).find("DatenbankArt=2"), std::string::npos);
}

TEST_F(ServerBefehlTest, APasswordInTheConnectionIsRefusedBeforeAnythingHappens) {
  for (const std::string& connection :
       {std::string("host=/tmp dbname=vx password=geheim"),
        std::string("host=/tmp dbname=vx sslkey=/k.pem sslpassword=geheim"),
        std::string("postgresql://anna:geheim@db.buero.lan/suite")}) {
    SCOPED_TRACE(connection);
    ASSERT_TRUE(RefuseConnection(connection).has_value());
    EXPECT_NE(RefuseConnection(connection)->find("~/.pgpass"), std::string::npos);
    EXPECT_EQ(Run({"einrichten", File("neu"), "--server", connection}), 2);
    EXPECT_FALSE(std::filesystem::exists(File("neu")));
  }
  EXPECT_FALSE(RefuseConnection("host=/tmp dbname=vx user=anna").has_value());
  EXPECT_TRUE(RefuseConnection("host=/tmp dbname").has_value());
}

TEST_F(ServerBefehlTest, EinrichtenMitServerLoadsTheSharedDataOntoAnEmptyDatabaseOnly) {
  VX_PG_CLUSTER_OR_SKIP(cluster);
  const std::string database = cluster->NewDatabase();
  const std::string connection = cluster->ConnectionString(database);
  ASSERT_EQ(Run({"einrichten", File("buero"), "--beispiel", "--server", connection}), 0)
      << err_.str();
  PgConnection server = cluster->Connect(database);
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT string_agg(ProNr, ',' ORDER BY Id) FROM Projekt"),
            "4711,O'Neil");
  EXPECT_EQ(server::RunForValue(server.get(), "SELECT count(*) FROM Vererbung"), "1");
  const std::string settings = testing::ReadFile(File("buero/Tarvano.INI"));
  EXPECT_NE(settings.find("DatenbankArt=2"), std::string::npos);
  EXPECT_EQ(settings.find("password"), std::string::npos);

  EXPECT_EQ(err_.str().find("Warnung"), std::string::npos);

  EXPECT_EQ(Run({"einrichten", File("zweites"), "--server", connection}), 1);
  EXPECT_NE(err_.str().find("schon Projekte"), std::string::npos) << err_.str();
  EXPECT_FALSE(std::filesystem::exists(File("zweites")));

  // A superuser's connection works but is told that it sees every file.
  const std::string other = cluster->NewDatabase();
  ASSERT_EQ(Run({"einrichten", File("drittes"), "--server",
                 cluster->ConnectionString(other, PgCluster::kSuperuser)}),
            0)
      << err_.str();
  EXPECT_NE(err_.str().find("Warnung"), std::string::npos);
}

// The project commands on a server installation: what they show, change,
// lock and make lies in the server's Projekt table.
TEST_F(ServerBefehlTest, TheProjectCommandsWorkOnTheServer) {
  VX_PG_CLUSTER_OR_SKIP(cluster);
  const std::string database = cluster->NewDatabase();
  ASSERT_EQ(Run({"einrichten", home(), "--beispiel", "--server",
                 cluster->ConnectionString(database)}),
            0)
      << err_.str();
  PgConnection server = cluster->Connect(database);
  auto column = [&](const std::string& sql) { return server::RunForValue(server.get(), sql); };

  ASSERT_EQ(Run({"projekt", "zeigen", "O'Neil"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("O'Neil"), std::string::npos) << out_.str();
  ASSERT_EQ(Run({"projekt", "setzen", "4711", "ProBez=Schule Süd"}), 0) << err_.str();
  EXPECT_EQ(column("SELECT ProBez FROM Projekt WHERE ProNr = '4711'"), "Schule Süd");

  ASSERT_EQ(Run({"projekt", "sperren", "4711"}), 0) << err_.str();
  EXPECT_EQ(column("SELECT SatzLockKZ FROM Projekt WHERE ProNr = '4711'"), "-1");
  EXPECT_EQ(Run({"projekt", "setzen", "4711", "ProBez=Nord"}), 1);
  EXPECT_EQ(column("SELECT ProBez FROM Projekt WHERE ProNr = '4711'"), "Schule Süd");
  ASSERT_EQ(Run({"projekt", "entsperren", "4711"}), 0) << err_.str();
  EXPECT_EQ(column("SELECT SatzLockKZ FROM Projekt WHERE ProNr = '4711'"), "0");

  ASSERT_EQ(Run({"projekt", "neu", "4712"}), 0) << err_.str();
  ASSERT_EQ(Run({"projekt", "liste"}), 0) << err_.str();
  for (const char* number : {"4711", "4712", "O'Neil"}) {
    EXPECT_NE(out_.str().find(number), std::string::npos) << out_.str();
  }
  EXPECT_EQ(column("SELECT count(*) FROM Projekt"), "3");
}

// The file commands on a server installation: a project file is its rows,
// copied and deleted on the server, and no file is made.
TEST_F(ServerBefehlTest, TheFileCommandsWorkOnTheServersRows) {
  VX_PG_CLUSTER_OR_SKIP(cluster);
  const std::string database = cluster->NewDatabase();
  ASSERT_EQ(Run({"einrichten", home(), "--server", cluster->ConnectionString(database)}), 0)
      << err_.str();
  PgConnection server = cluster->Connect(database);
  auto value = [&](const std::string& sql) { return server::RunForValue(server.get(), sql); };
  const int32_t source = server::RegisterFile(server.get(), "T:\\PROJEKT\\4711.VX3EK");
  server::RunStatement(server.get(), "INSERT INTO elprj_header (vid) VALUES (" +
                                         std::to_string(source) + "), (" +
                                         std::to_string(source) + ")");

  // A project's calculation file is there when the project has a
  // calculation.
  ASSERT_EQ(Run({"datei", "info", "T:\\PROJEKT\\4711.VX3EK"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("Vorhanden = nein"), std::string::npos) << out_.str();
  const std::string project = value("INSERT INTO Projekt (ProNr) VALUES ('4711') RETURNING Id");
  server::RunStatement(server.get(),
                       "INSERT INTO Kalkulation (ProjektId) VALUES (" + project + ")");
  ASSERT_EQ(Run({"datei", "info", "T:\\PROJEKT\\4711.VX3EK"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("Vorhanden = ja"), std::string::npos) << out_.str();

  ASSERT_EQ(Run({"datei", "kopieren", "T:\\PROJEKT\\4711.VX3EK", "T:\\PROJEKT\\O'Neil.VX3EK"}),
            0)
      << err_.str();
  const int32_t copy = server::FileNumberOf(server.get(), "T:\\PROJEKT\\O'Neil.VX3EK");
  ASSERT_NE(copy, 0);
  EXPECT_EQ(value("SELECT count(*) FROM elprj_header WHERE vid = " + std::to_string(copy)), "2");
  EXPECT_FALSE(std::filesystem::exists(File("PROJEKT/O'Neil.VX3EK")));

  ASSERT_EQ(Run({"datei", "loeschen", "T:\\PROJEKT\\O'Neil.VX3EK"}), 0) << err_.str();
  EXPECT_EQ(value("SELECT count(*) FROM elprj_header WHERE vid = " + std::to_string(copy)), "0");
  EXPECT_EQ(value("SELECT count(*) FROM elprj_header WHERE vid = " + std::to_string(source)),
            "2");
}

}  // namespace
}  // namespace vx::cli
