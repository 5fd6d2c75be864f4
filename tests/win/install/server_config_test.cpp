// ReadServerConfig over a table of configuration files.
#include <gtest/gtest.h>

#include "tests/win/install/engine_harness.h"

namespace {

using engine_test::EngineHarness;
using testing_support::WriteWholeFile;

const char kServer[] = "[server.default]\r\nHost=intranet.example\r\nTcpPort=1504\r\nUdpPort=1503\r\n";

struct ConfigCase {
  const char* name;
  std::string text;
  bool require_default;
  bool accepted;
};

TEST(ReadServerConfig, AcceptsOnlyUsableServerDescriptions) {
  EngineHarness harness;
  std::string v = "[Setup]\r\nVersion=";
  ConfigCase cases[] = {
      {"plain", v + "1508\r\n" + kServer, false, true},
      {"prefixed hex", v + "0x1508\r\n" + kServer, false, true},
      {"too old", v + "1507\r\n" + kServer, false, false},
      {"not hex", v + "new\r\n" + kServer, false, false},
      {"no version", kServer, false, false},
      {"second section", v + "1500\r\n[ZemtarSetup]\r\nVersion=1600\r\n" + kServer, false, true},
      {"second section only", std::string("[ZemtarSetup]\r\nVersion=1703\r\n") + kServer, false,
       true},
      {"second section too old", v + "1500\r\n[ZemtarSetup]\r\nVersion=1000\r\n" + kServer, false,
       false},
      {"case of names", "[SETUP]\r\nVERSION=1703\r\n[Server.Default]\r\nhost=h\r\ntcpport=1\r\n"
                        "UDPPORT=2\r\n", false, true},
      {"default demanded, missing", v + "1703\r\n" + kServer, true, false},
      {"default demanded, zero", v + "1703\r\n[Servers]\r\nDefault=0\r\n" + kServer, true, false},
      {"default demanded, given", v + "1703\r\n[Servers]\r\nDefault=1\r\n" + kServer, true, true},
      {"empty host", v + "1703\r\n[server.default]\r\nHost=\r\nTcpPort=1\r\nUdpPort=2\r\n", false,
       true},
      {"missing host", v + "1703\r\n[server.default]\r\nTcpPort=1\r\nUdpPort=2\r\n", false, false},
      {"host of @@@@", v + "1703\r\n[server.default]\r\nHost=@@@@x\r\nTcpPort=1\r\nUdpPort=2\r\n",
       false, false},
      {"no udp port", v + "1703\r\n[server.default]\r\nHost=h\r\nTcpPort=1504\r\n", false, false},
      {"zero tcp port", v + "1703\r\n[server.default]\r\nHost=h\r\nTcpPort=0\r\nUdpPort=2\r\n",
       false, false},
  };
  int n = 0;
  for (const ConfigCase& c : cases) {
    // A file of its own per case: the profile reader caches what it read.
    std::string path = harness.Join("zemtar" + std::to_string(++n) + ".ini");
    ASSERT_TRUE(WriteWholeFile(path, c.text));
    strcpy(harness.app().wizard.config_path, path.c_str());
    EXPECT_EQ(c.accepted, harness.app().ReadServerConfig(c.require_default)) << c.name;
  }
}

TEST(ReadServerConfig, MissingFileOrFolderIsRefused) {
  EngineHarness harness;
  strcpy(harness.app().wizard.config_path, harness.Join("none.ini").c_str());
  EXPECT_FALSE(harness.app().ReadServerConfig(false));
  strcpy(harness.app().wizard.config_path, harness.root().c_str());
  EXPECT_FALSE(harness.app().ReadServerConfig(false));
}

TEST(ReadServerConfig, FillsTheRecord) {
  EngineHarness harness;
  std::string path = harness.Join("zemtar.ini");
  strcpy(harness.app().wizard.config_path, path.c_str());
  ServerConfig& server = harness.app().server;

  ASSERT_TRUE(WriteWholeFile(path, std::string("[Setup]\r\nVersion=1703\r\n") + kServer +
                                       "Protocol=TcP\r\nSocks=5\r\nSocksHost=proxy.example\r\n"
                                       "SocksPort=1080\r\n"));
  ASSERT_TRUE(harness.app().ReadServerConfig(false));
  EXPECT_STREQ("intranet.example", server.host);
  EXPECT_EQ(1504, server.tcp_port);
  EXPECT_EQ(1503, server.udp_port);
  EXPECT_EQ(kProtocolTcp, server.protocol);
  EXPECT_EQ(5, server.socks_version);
  EXPECT_STREQ("proxy.example", server.socks_host);
  EXPECT_EQ(1080, server.socks_port);

  struct ProtocolCase {
    const char* line;
    int32_t protocol;
  } protocols[] = {{"Protocol=tcp\r\n", kProtocolTcp}, {"Protocol=TCP\r\n", kProtocolTcp},
                   {"Protocol=tcpip\r\n", kProtocolUdp}, {"Protocol=udp\r\n", kProtocolUdp},
                   {"", kProtocolUdp}};
  int n = 0;
  for (const ProtocolCase& c : protocols) {
    path = harness.Join("protocol" + std::to_string(++n) + ".ini");
    strcpy(harness.app().wizard.config_path, path.c_str());
    ASSERT_TRUE(WriteWholeFile(path, std::string("[Setup]\r\nVersion=1703\r\n") + kServer + c.line));
    ASSERT_TRUE(harness.app().ReadServerConfig(false));
    EXPECT_EQ(c.protocol, server.protocol) << c.line;
    EXPECT_EQ(0, server.socks_version);
    EXPECT_STREQ("@@@@", server.socks_host);
    EXPECT_EQ(0, server.socks_port);
  }

  // A long host is cut at 127 characters.
  path = harness.Join("long.ini");
  strcpy(harness.app().wizard.config_path, path.c_str());
  ASSERT_TRUE(WriteWholeFile(path, "[Setup]\r\nVersion=1703\r\n[server.default]\r\nHost=" +
                                       std::string(200, 'h') + "\r\nTcpPort=1\r\nUdpPort=2\r\n"));
  ASSERT_TRUE(harness.app().ReadServerConfig(false));
  EXPECT_EQ(std::string(127, 'h'), server.host);
}

TEST(ReadServerConfig, InstallersOwnIniCountsOnlyWithDefaultSet) {
  EngineHarness harness;
  std::string path = harness.Join("setup.ini");
  strcpy(harness.app().wizard.config_path, path.c_str());
  std::string ini = engine_test::TestIni(kServer);  // [Setup] Version=1703, [Servers] Default=0
  ASSERT_TRUE(WriteWholeFile(path, ini));
  EXPECT_FALSE(harness.app().ReadServerConfig(true));
  EXPECT_TRUE(harness.app().ReadServerConfig(false));
  size_t at = ini.find("Default=0");
  ini[at + 8] = '1';
  path = harness.Join("setup1.ini");
  strcpy(harness.app().wizard.config_path, path.c_str());
  ASSERT_TRUE(WriteWholeFile(path, ini));
  EXPECT_TRUE(harness.app().ReadServerConfig(true));
}

}  // namespace
