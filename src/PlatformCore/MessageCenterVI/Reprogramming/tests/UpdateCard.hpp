/*
 * Builds a complete update card and the running system it is meant for, all in temporary folders,
 * so that update tests can work on real files. The fixture first sets up the board, the
 * manufacturing info and the data root. A test then calls MakeCard(), which writes the payload and
 * returns a Manifest with matching CRCs, changes whatever it wants to go wrong, and passes the
 * result to WriteManifest(). The manifest's own CRC is worked out at that last step, so changes to
 * its fields keep it valid.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Board/Board.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "Reprogramming/ManifestFile.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/TempDir.hpp"

namespace rpg_test {

inline std::uint32_t Crc(const std::string& bytes) { return testsupport::ReferenceCrc32(bytes, 0xFFFFFFFFu); }

// The lines of a manifest; Text() puts the CRC where the format keeps it.
struct Manifest {
    std::uint32_t version = 3;
    std::string payload = "V_2.2.0";
    std::string bootFile = "BOOT\\launcher.lnk";
    std::uint32_t bootCrc = 0;
    std::uint32_t norFiles = 1;
    // Path relative to the card, with backslashes, and the CRC of the contents.
    std::vector<std::pair<std::string, std::uint32_t>> files;
    std::vector<std::string> extra;         // more lines of the display section
    std::vector<std::string> manifestKeys;  // more lines of "Manifest"
    bool displaySection = true;
    std::vector<std::string> pf;  // the controllers' section (none: no files)

    // Doubles each backslash, so BOOT\launcher.lnk is written as "BOOT\\launcher.lnk". A quotation
    // mark inside the text is passed through unchanged.
    static std::string Quoted(const std::string& text)
    {
        std::string out = "\"";
        for (char c : text)
            out += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return out + "\"";
    }
    // The text with ten zeros for the CRC of formats 1 to 3.
    std::string Unsigned() const
    {
        std::string t = "// update card\r\n[Manifest]\r\nVersion=" + std::to_string(version) + "\r\n";
        t += "SystemBundleVersion=\"B_7.3\"\r\n";
        for (const std::string& line : manifestKeys)
            t += line + "\r\n";
        if (version < 4)
            t += "ManifestCRC=\"0000000000\"\r\n";
        if (displaySection) {
            t += std::string("[") + ManifestFile::DisplaySectionName() + "]\r\n";
            // An empty payload drops the whole line, which lets a test leave the key out.
            if (!payload.empty())
                t += "PayloadVersion=" + Quoted(payload) + "\r\n";
            t += "MinHardwareVersion=\"0xa0\"\r\nMaxHardwareVersion=\"0xb9\"\r\n";
            t += "BootFile=" + Quoted(bootFile) + "\r\nBootFileCRC=" + std::to_string(bootCrc) + "\r\n";
            t += "NumNORFiles=" + std::to_string(norFiles) + "\r\nNORFile=\"nk.bin\"\r\n";
            t += "NumNANDFiles=" + std::to_string(files.size()) + "\r\n";
            // Keys count from 1 while the vector counts from 0: files[0] becomes File1 and
            // FileCRC1.
            for (std::size_t n = 0; n < files.size(); ++n) {
                t += "File" + std::to_string(n + 1) + "=" + Quoted(files[n].first) + "\r\n";
                t += "FileCRC" + std::to_string(n + 1) + "=" + std::to_string(files[n].second) + "\r\n";
            }
            for (const std::string& line : extra)
                t += line + "\r\n";
        }
        t += "[PF]\r\n";
        // Lines given in pf replace the zero counts, so they must bring their own NumPFAppFiles
        // and NumPFLangFiles.
        if (pf.empty())
            t += "NumPFAppFiles=0\r\nNumPFLangFiles=0\r\n";
        for (const std::string& line : pf)
            t += line + "\r\n";
        return t;
    }
    std::string Text() const
    {
        std::string t = Unsigned();
        if (version < 4) {
            char value[16];
            // The CRC covers the text with the zeros still in place. Ten digits hold the largest
            // 32-bit value, 4294967295, and smaller ones are padded, so the replacement keeps the
            // length. The first run of ten zeros is the one replaced, so manifestKeys, which come
            // earlier, must not contain one.
            std::snprintf(value, sizeof value, "%010u", Crc(t));
            t.replace(t.find("0000000000"), 10, value);
        }
        return t;
    }
};

// A data root with the board's NOR image, the running version V_2.1.1 with
// its installed manifest and boot file, and a card folder.
class UpdateRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The history outlives every task; a test reads only its own lines.
        RpgHistory().Clear();
        ASSERT_TRUE(BoardInit(board.Path()));
        ASSERT_EQ(MfgInfoInit(), 0u);
        FSSetDataRoot(root.Str());
        // These numbers must agree with the "V_2.1.1" spelled out in the paths below.
        FSSetVersionNumbers(2, 1, 1);
        FSBuildVersionFolderName();
        std::filesystem::create_directories(Card());
        Write(Sys() / "V_2.1.1" / "PlatformVI" / "ManifestFile.sdm",
              std::string("[") + ManifestFile::DisplaySectionName() + "]\r\nPayloadVersion=\"V_2.1.1\"\r\n");
        Write(Sys() / "V_2.1.1" / "launcher.lnk", "running boot file");
        Write(Sys() / "launcher.lnk", "running boot file");
    }
    void TearDown() override
    {
        std::error_code ec;
        // Gives back the rights a test may have taken from the card folder, since the temporary
        // folder is removed after this. With the error code, a card folder that is gone does not
        // throw.
        std::filesystem::permissions(Card(), std::filesystem::perms::owner_all, ec);
        MfgInfoExit();
        BoardRelease();
    }

    std::filesystem::path Sys() const { return root.Path() / "NAND Flash" / "sys"; }
    std::filesystem::path Card() const { return root.Path() / "Hard Disk"; }
    // Manifest paths use backslashes, which would be part of a file name on a POSIX host.
    // BOOT\launcher.lnk becomes BOOT/launcher.lnk below the base.
    static std::filesystem::path Host(std::filesystem::path base, const std::string& relative)
    {
        std::string name = relative;
        for (char& c : name)
            if (c == '\\')
                c = '/';
        return base / name;
    }
    static void Write(const std::filesystem::path& path, const std::string& bytes)
    {
        testsupport::WriteFileBytes(path, bytes);
    }
    std::string NorConfig() const
    {
        // Reads the image anew at each call, so a test can compare the block before and after an
        // update.
        return testsupport::ReadFileBytes(board.Path() / BOARD_NOR_IMAGE_NAME).substr(0x1E0000, 1740);
    }

    // A card for the manifest: each version file and the boot file with
    // their contents and right CRCs unless a test changes them.
    Manifest MakeCard(std::size_t fileCount, const std::string& payload = "V_2.2.0")
    {
        Manifest m;
        m.payload = payload;
        const std::string boot = "new boot file";
        Write(Host(Card(), m.bootFile), boot);
        m.bootCrc = Crc(boot);
        for (std::size_t n = 1; n <= fileCount; ++n) {
            // Odd numbers go to Bin and even ones to PlatformVI\Pool, so two files already cover
            // both folders.
            const std::string name = payload + (n % 2 ? "\\Bin\\file" : "\\PlatformVI\\Pool\\file") + std::to_string(n) + ".dat";
            // Length and filler both depend on n: file 1 has 17 + 300 bytes ending in 'b', file 2
            // has 17 + 600 ending in 'c'. Mixed-up files therefore show in size and CRC.
            const std::string content = "content of file " + std::to_string(n) + std::string(300 * n, char('a' + n));
            Write(Host(Card(), name), content);
            m.files.emplace_back(name, Crc(content));
        }
        return m;
    }
    void WriteManifest(const Manifest& m) { Write(Card() / "ManifestFile.sdm", m.Text()); }

    testsupport::TempDir board{"rpgboard"};
    testsupport::TempDir root{"rpgroot"};
};

}  // namespace rpg_test
