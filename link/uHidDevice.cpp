// SPDX-License-Identifier: MIT
#include "link/uHidDevice.h"

#include <algorithm>
#include <vector>

#include "link/LinkSession.h"

namespace wlink {

std::string StrFillRightToLength(const std::string& Str, char Ch, int Len, bool CutIfLonger) {
    if (Len <= 0) {
        return CutIfLonger ? std::string() : Str;
    }
    const auto len = static_cast<std::size_t>(Len);
    if (Str.size() < len) {
        return Str + std::string(len - Str.size(), Ch);
    }
    return CutIfLonger ? Str.substr(0, len) : Str;
}

THidDevice::THidDevice() : FLink(std::make_shared<TLinkSession>()) {}

THidDevice::THidDevice(std::shared_ptr<TLinkSession> Link)
    : FLink(Link ? std::move(Link) : std::make_shared<TLinkSession>()) {}

THidDevice::~THidDevice() {
    SetCore(nullptr);
}

void THidDevice::SetCore(platform::TJvHidDevice* Value) {
    if (FCore != nullptr) {
        FCore->OnData = nullptr;
        FCore->OnDataError = nullptr;
        FCore->OnUnplug = nullptr;
        FLink->Detach(FCore);
    }
    FCore = Value;
    FLink->Attach(FCore);
}

bool THidDevice::InternalWrite(const std::string& Chunk, int L) {
    const int n = std::min(static_cast<int>(Chunk.size()), L - 2);
    std::string report;
    report.reserve(static_cast<std::size_t>(L));
    report += static_cast<char>((L - 1) & 0xFF); // taken as the report id by the HID layer
    report += static_cast<char>(n);
    report += StrFillRightToLength(Chunk, '\0', L - 2, true);

    std::uint32_t written = 0;
    const auto toWrite = static_cast<std::uint32_t>(L);
    const bool ok =
        FCore->WriteFile(reinterpret_cast<const std::uint8_t*>(report.data()), toWrite, written);
    if (ok && written == toWrite) {
        return true;
    }
    FLastWriteError = FCore->LastError();
    if (FLastWriteError.empty()) {
        FLastWriteError =
            ok ? "wrote " + std::to_string(written) + " of " + std::to_string(toWrite) + " bytes"
               : "report write refused";
    }
    return false;
}

bool THidDevice::Write(const std::string& Data) {
    FLastWriteError.clear();
    if (FCore == nullptr) {
        FLastWriteError = "no device attached";
        return false;
    }
    const int L = FCore->Caps().OutputReportByteLength;
    if (L < static_cast<int>(kSmallestReport)) {
        // Report id and count byte leave no room for a payload: nothing could ever cross.
        FLastWriteError = "output report length " + std::to_string(L) + " holds no payload";
        return false;
    }
    const std::size_t chunk = std::min(static_cast<std::size_t>(L - 2), kMaxReportPayload);
    std::size_t pos = 0;
    while (Data.size() - pos > chunk) {
        if (!InternalWrite(Data.substr(pos, chunk), L)) {
            return false;
        }
        pos += chunk;
    }
    return InternalWrite(Data.substr(pos), L);
}

std::string THidDevice::InternalRead(std::uint32_t M) {
    // A report shorter than report id and count byte carries nothing.
    if (M < 2) {
        return {};
    }
    // One buffer for every report: a device may declare reports of up to 64 KiB. Only the count
    // byte and the payload it can announce are looked at; they start as zeros for every report.
    if (FReadBuffer.size() < M) {
        FReadBuffer.resize(M);
    }
    std::uint8_t* const buffer = FReadBuffer.data();
    std::fill_n(buffer, std::min<std::size_t>(M, 2 + kMaxReportPayload), std::uint8_t{0});
    if (!FCore->ReadFileEx(buffer, M, [] {})) {
        return {};
    }
    // Completion is asked at once; a read still pending is cancelled so that it cannot land in
    // the buffer later.
    std::uint32_t r = FCore->GetOverlappedReadResult();
    if (r == 0) {
        FCore->CancelIo();
        return {};
    }
    r = std::min(r, M); // never trust a count beyond the buffer
    if (r == 1) {
        return {};
    }
    const std::uint32_t dataSize = buffer[1];
    if (dataSize == 0 || dataSize >= r) {
        return {};
    }
    const std::uint32_t take = std::min(dataSize, M - 2);
    return std::string(reinterpret_cast<const char*>(buffer) + 2, take);
}

std::string THidDevice::Read() {
    std::string result;
    if (FCore == nullptr) {
        return result;
    }
    const std::uint32_t M = FCore->Caps().InputReportByteLength;
    std::vector<std::string> pieces;
    for (int i = 0; i < kMaxReportsPerRead; ++i) {
        std::string piece = InternalRead(M);
        if (piece.empty()) {
            break;
        }
        result += piece;
        if (FLink->ReadTap()) {
            pieces.push_back(std::move(piece));
        }
    }
    if (FLink->ReadTap()) {
        // A copy: the tap may replace itself.
        const TReadTap tap = FLink->ReadTap();
        tap(*FCore, pieces);
    }
    return result;
}

} // namespace wlink
