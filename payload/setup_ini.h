// setup.ini, the installer configuration file carried in the payload: the
// members the installer needs by name, and every section and key that any
// part of the installer reads, with its default and the size of the buffer
// that receives it (the value limit is that size less one). Section and key
// names match without regard to case (private-profile functions).
#ifndef ZEMTAR_PAYLOAD_SETUP_INI_H_
#define ZEMTAR_PAYLOAD_SETUP_INI_H_

namespace setup_ini {

// --- payload members needed by name -----------------------------------------
constexpr char kMemberAbout[] = "about.bmp";    // banner bitmap, also into skins
constexpr char kMemberSetupIni[] = "setup.ini";  // this file; not installed
constexpr char kMemberClient[] = "zemtar.exe";   // installed under [Setup] Exe
constexpr char kMemberRemover[] = "zmtremov.exe";
constexpr char kMemberTemplates[] = "zmttpl.dll";  // bin, required
constexpr char kMemberPost[] = "zmtpost.exe";      // bin, required
constexpr char kMemberHook[] = "zmthook.dll";      // bin, optional
constexpr char kMemberCountries[] = "country.txt";  // lang, required
constexpr char kMemberLanguages[] = "language.txt";  // lang, required
constexpr char kMemberLanguageSetupFormat[] = "%s_setup.txt";  // language code
constexpr char kMemberLanguageTableFormat[] = "%s_table.txt";  // language code
constexpr char kLanguageSetupFile[] = "setup.txt";  // installed names of the two
constexpr char kLanguageTableFile[] = "table.txt";
constexpr char kMemberBichoBitmapFormat[] = "bicho_%s.bmp";  // [Bichos] key
constexpr char kMemberBichoSequenceFormat[] = "bicho_%s.seq";

// --- [Setup] ----------------------------------------------------------------
constexpr char kSetupSection[] = "Setup";
constexpr char kAppKey[] = "App";  // application name, caption
constexpr char kAppDefault[] = "Zemtar";
constexpr unsigned kAppSize = 64;
constexpr char kExeKey[] = "Exe";  // client program file name
constexpr char kExeDefault[] = "zemtar.exe";
constexpr unsigned kExeSize = 32;
constexpr char kRootDirKey[] = "RootDir";  // proposed installation folder
constexpr char kDataDirKey[] = "DataDir";  // proposed data folder
constexpr char kTempDirKey[] = "TempDir";  // proposed temp folder
constexpr char kFolderDefault[] = "";
constexpr unsigned kFolderSize = 260;
constexpr char kVersionKey[] = "Version";  // hexadecimal text
constexpr char kVersionDefault[] = "0";
constexpr unsigned kVersionSize = 16;
constexpr char kVersionFallbackSection[] = "ZemtarSetup";  // also holds Version
constexpr unsigned kMinimumServerVersion = 0x1508;  // to count as server file

// --- [Referrer] -------------------------------------------------------------
constexpr char kReferrerSection[] = "Referrer";
constexpr char kReferrerIdKey[] = "ID";  // integer
constexpr int kReferrerIdDefault = 0;
constexpr char kReferrerNameKey[] = "Name";
constexpr char kReferrerNameDefault[] = "Zemtar";
constexpr unsigned kReferrerNameSize = 64;
constexpr char kReferrerUrlKey[] = "URL";
constexpr char kReferrerUrlDefault[] = "http://www.zemtar.com";  // the vendor's site
constexpr unsigned kReferrerUrlSize = 128;

// --- private server ---------------------------------------------------------
constexpr char kServersSection[] = "Servers";
constexpr char kServersDefaultKey[] = "Default";  // integer, 0 = none
constexpr int kServersDefaultDefault = 0;
constexpr char kServerSection[] = "server.default";
constexpr char kHostKey[] = "Host";
constexpr char kSocksHostKey[] = "SocksHost";
constexpr char kHostDefault[] = "@@@@";
constexpr unsigned kHostSize = 128;
constexpr char kTcpPortKey[] = "TcpPort";  // integers, default 0
constexpr char kUdpPortKey[] = "UdpPort";
constexpr char kSocksKey[] = "Socks";
constexpr char kSocksPortKey[] = "SocksPort";
constexpr char kProtocolKey[] = "Protocol";
constexpr char kProtocolDefault[] = "0";
constexpr unsigned kProtocolSize = 6;

// --- file groups: listing sections and their buffers (bytes) -----------------
constexpr char kLanguagesSection[] = "Languages";  // display name = code
constexpr unsigned kLanguagesListingSize = 1024;
constexpr char kBichosSection[] = "Bichos";  // name = anything
constexpr unsigned kBichosListingSize = 1024;
constexpr char kSkinsSection[] = "Skins";  // name = folder or "*"
constexpr unsigned kSkinsListingSize = 512;
constexpr char kSkinSectionFormat[] = "Skin.%s";  // file = member or "*"
constexpr unsigned kSkinListingSize = 512;
constexpr char kSoundsSection[] = "Sounds";  // file = member or "*"
constexpr unsigned kSoundsListingSize = 1024;
constexpr char kAppsSection[] = "Apps";  // file = member or "*"
constexpr unsigned kAppsListingSize = 1024;
constexpr char kSameAsKey = '*';  // a value starting with it means the key

// --- language sections --------------------------------------------------------
constexpr char kLanguageSectionFormat[] = "Lang.%s";  // two-letter code
constexpr char kMissingText[] = "??";
constexpr unsigned kTextSize = 800;

}  // namespace setup_ini

#endif  // ZEMTAR_PAYLOAD_SETUP_INI_H_
