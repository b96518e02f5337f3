// SPDX-License-Identifier: MIT
#pragma once
// The program's version: four file-version numbers (and the product version) carried inside the
// executable file itself, so that any file can be asked for them. On Windows they are the fixed
// part of the file's version resource; elsewhere a marked record in the program's bytes. Every
// program that links this code carries them.

#include <QString>
#include <cstdint>

class QWidget;

namespace support {

struct TVersion {
    std::uint16_t MajorVersion = 0;
    std::uint16_t MinorVersion = 0;
    std::uint16_t ReleaseVersion = 0;
    std::uint16_t BuildVersion = 0;
};

// Full path of the running executable; known before the application object exists.
QString GetSelfFileName();
// Reads the file version of FileName (the running program when empty); false when the file
// cannot be read or carries no version (no resource, or one without its fixed part).
bool GetVersion(TVersion& Version, const QString& FileName = QString());
// The product version of the same record.
bool GetProductVersion(TVersion& Version, const QString& FileName = QString());

// Sets Window's title from CaptionFormat ("%s v.%d.%d.%d.%d" in the program): "%s" is the title the
// window had before the first call, the four "%d" the file version. A format without "%s" gets the
// title in front as an empty text. Only %s, %d and %% are formatted; anything else stays as it is.
// FileName names the file to read the version from (the running program when empty).
void UpdateCaption(QWidget& Window, const QString& CaptionFormat,
                   const QString& FileName = QString());
// For tests: forget the stored title.
void ResetDefaultCaption();

} // namespace support
