// SPDX-License-Identifier: MIT
#include "support/uVersionUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace support {

namespace {

#if defined(_WIN32)

// The file version and the product version from the fixed part of the file's version resource
// (VS_FIXEDFILEINFO), which the build puts into every program that links this code
// (support/version.rc.in) and which Windows shows in the file's properties.
bool ReadNumbers(const QString& FileName, std::array<std::uint16_t, 8>& Numbers) {
    const std::wstring file =
        QDir::toNativeSeparators(FileName.isEmpty() ? GetSelfFileName() : FileName).toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) {
        return false;
    }
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) {
        return false;
    }
    void* root = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", &root, &length) || root == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, root, sizeof fixed);
    if (fixed.dwSignature != 0xFEEF04BDu) {
        return false;
    }
    Numbers = {HIWORD(fixed.dwFileVersionMS),    LOWORD(fixed.dwFileVersionMS),
               HIWORD(fixed.dwFileVersionLS),    LOWORD(fixed.dwFileVersionLS),
               HIWORD(fixed.dwProductVersionMS), LOWORD(fixed.dwProductVersionMS),
               HIWORD(fixed.dwProductVersionLS), LOWORD(fixed.dwProductVersionLS)};
    return true;
}

#else

// The version record carried inside the executable: a 16-byte mark, the file version and the
// product version as eight little-endian 16-bit numbers, and a 32-bit check over those numbers.
constexpr std::size_t kMarkSize = 16;
constexpr std::size_t kRecordSize = kMarkSize + 16 + 4;

constexpr std::uint32_t RecordCheck(const std::array<std::uint16_t, 8>& Numbers) {
    std::uint32_t check = 0x57A11E5Du;
    for (std::uint16_t n : Numbers) {
        check = (check ^ n) * 16777619u;
    }
    return check;
}

constexpr std::array<std::uint16_t, 8> kNumbers = {
    WELKOR_FILE_VERSION_MAJOR,      WELKOR_FILE_VERSION_MINOR,    WELKOR_FILE_VERSION_RELEASE,
    WELKOR_FILE_VERSION_BUILD,      WELKOR_PRODUCT_VERSION_MAJOR, WELKOR_PRODUCT_VERSION_MINOR,
    WELKOR_PRODUCT_VERSION_RELEASE, WELKOR_PRODUCT_VERSION_BUILD};

constexpr std::array<unsigned char, kRecordSize> MakeRecord() {
    std::array<unsigned char, kRecordSize> r{};
    constexpr char mark[] = "WelkorZidavRSVer"; // 16 characters, no terminator kept
    for (std::size_t i = 0; i < kMarkSize; ++i) {
        r[i] = static_cast<unsigned char>(mark[i]);
    }
    for (std::size_t i = 0; i < kNumbers.size(); ++i) {
        r[kMarkSize + 2 * i] = static_cast<unsigned char>(kNumbers[i] & 0xFF);
        r[kMarkSize + 2 * i + 1] = static_cast<unsigned char>(kNumbers[i] >> 8);
    }
    const std::uint32_t check = RecordCheck(kNumbers);
    for (std::size_t i = 0; i < 4; ++i) {
        r[kMarkSize + 16 + i] = static_cast<unsigned char>((check >> (8 * i)) & 0xFF);
    }
    return r;
}

// Kept in the file even though only its mark is read at run time. The mark exists nowhere else in
// the program's bytes: the search below takes its needle from this very record.
[[gnu::used]] const std::array<unsigned char, kRecordSize> kVersionRecord = MakeRecord();

// Finds a valid record in Bytes; fills the eight numbers.
bool FindRecord(const QByteArray& Bytes, std::array<std::uint16_t, 8>& Numbers) {
    const QByteArray needle(reinterpret_cast<const char*>(kVersionRecord.data()),
                            static_cast<qsizetype>(kMarkSize));
    qsizetype from = 0;
    while (true) {
        const qsizetype at = Bytes.indexOf(needle, from);
        if (at < 0 || Bytes.size() - at < static_cast<qsizetype>(kRecordSize)) {
            return false;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(Bytes.constData() + at + kMarkSize);
        for (std::size_t i = 0; i < Numbers.size(); ++i) {
            Numbers[i] = static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        }
        std::uint32_t check = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            check |= static_cast<std::uint32_t>(p[16 + i]) << (8 * i);
        }
        if (check == RecordCheck(Numbers)) {
            return true;
        }
        from = at + 1;
    }
}

bool ReadNumbers(const QString& FileName, std::array<std::uint16_t, 8>& Numbers) {
    QFile file(FileName.isEmpty() ? GetSelfFileName() : FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return FindRecord(file.readAll(), Numbers);
}

#endif

QString vDefaultCaption;

// Formats like the title format needs it: "%s" and "%d" take the next argument in order, "%%" is a
// percent sign, anything else is copied. A specifier without an argument left, or with an argument
// of the other kind, raises an error instead of reading what is not there.
struct TArg {
    bool IsText;
    QString Text;
    int Number;
};

QString SafeFormat(const QString& Format, const std::vector<TArg>& Args) {
    QString out;
    std::size_t next = 0;
    for (qsizetype i = 0; i < Format.size(); ++i) {
        const QChar c = Format[i];
        if (c != '%' || i + 1 >= Format.size()) {
            out += c;
            continue;
        }
        const QChar spec = Format[i + 1];
        if (spec == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (spec != 's' && spec != 'd') {
            out += c;
            continue;
        }
        ++i;
        if (next >= Args.size() || Args[next].IsText != (spec == 's')) {
            throw std::runtime_error("Format '" + Format.toStdString() +
                                     "' invalid or incompatible with argument");
        }
        const TArg& arg = Args[next++];
        out += arg.IsText ? arg.Text : QString::number(arg.Number);
    }
    return out;
}

} // namespace

QString GetSelfFileName() {
    // Asked of the system, so that it is known before the application object exists (--version).
#if defined(_WIN32)
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::wstring path(size, L'\0');
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0) {
            break;
        }
        if (length < size) {
            path.resize(length);
            return QDir::fromNativeSeparators(QString::fromStdWString(path));
        }
    }
#elif defined(__linux__)
    const QString self = QFileInfo("/proc/self/exe").canonicalFilePath();
    if (!self.isEmpty()) {
        return self;
    }
#endif
    return QCoreApplication::applicationFilePath();
}

bool GetVersion(TVersion& Version, const QString& FileName) {
    std::array<std::uint16_t, 8> n{};
    if (!ReadNumbers(FileName, n)) {
        return false;
    }
    Version = {n[0], n[1], n[2], n[3]};
    return true;
}

bool GetProductVersion(TVersion& Version, const QString& FileName) {
    std::array<std::uint16_t, 8> n{};
    if (!ReadNumbers(FileName, n)) {
        return false;
    }
    Version = {n[4], n[5], n[6], n[7]};
    return true;
}

void UpdateCaption(QWidget& Window, const QString& CaptionFormat, const QString& FileName) {
    if (vDefaultCaption.isEmpty()) {
        vDefaultCaption = Window.windowTitle();
    }
    QString format = CaptionFormat.isEmpty() ? QString("%s") : CaptionFormat;
    TVersion v;
    if (!GetVersion(v, FileName)) {
        format = "%s";
    }
    QString text = vDefaultCaption;
    if (!format.contains("%s")) {
        format.prepend("%s");
        text.clear();
    }
    Window.setWindowTitle(SafeFormat(format, {{true, text, 0},
                                              {false, {}, v.MajorVersion},
                                              {false, {}, v.MinorVersion},
                                              {false, {}, v.ReleaseVersion},
                                              {false, {}, v.BuildVersion}}));
}

void ResetDefaultCaption() {
    vDefaultCaption.clear();
}

} // namespace support
