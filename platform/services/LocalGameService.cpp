/*
 * Imitates a game service on the local disk: sign-in, achievements and saved games, with results
 * that the settings or the Force overrides can choose. Authenticate sets the signed-in state that
 * ReportProgress, Open and Fetch require. Achievements live in one JSON list, and each save slot
 * in a file named after the slot in hex. Every write goes through WriteFile, and state on disk is
 * read afresh on each call.
 */
#include "platform/services/LocalGameService.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform::services {

namespace fs = std::filesystem;

// These names are also what the settings use: RequestStatus compares against the overload below,
// so renaming a status there changes which settings are understood.
std::string_view StatusName(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success: return "Success";
        case SignInStatus::InternalError: return "InternalError";
        case SignInStatus::Canceled: return "Canceled";
    }
    return "";
}

std::string_view StatusName(SavedGameStatus status) {
    switch (status) {
        case SavedGameStatus::Success: return "Success";
        case SavedGameStatus::TimeoutError: return "TimeoutError";
        case SavedGameStatus::InternalError: return "InternalError";
        case SavedGameStatus::AuthenticationError: return "AuthenticationError";
        case SavedGameStatus::BadInputError: return "BadInputError";
    }
    return "";
}

namespace {

constexpr std::string_view SlotSuffix = ".save";

// A missing key means Success, and a name that matches no status gives InternalError, so a
// misspelt setting shows up as a failing request.
SavedGameStatus RequestStatus(const nlohmann::json& settings, const char* key) {
    const std::string name = settings.value(key, std::string("Success"));
    for (SavedGameStatus s : {SavedGameStatus::Success, SavedGameStatus::TimeoutError, SavedGameStatus::InternalError,
                              SavedGameStatus::AuthenticationError, SavedGameStatus::BadInputError})
        if (StatusName(s) == name) return s;
    return SavedGameStatus::InternalError;
}

std::string Hex(std::string_view text) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte above 127 in a signed char would give a negative index.
    // The letter "a" is 0x61 and becomes "61".
    for (unsigned char c : text) {
        out += Digits[c >> 4];
        out += Digits[c & 15];
    }
    return out;
}

// The inverse of Hex: "612f62" gives back "a/b". Odd lengths and upper-case digits are refused, as
// Hex writes neither.
std::optional<std::string> Unhex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Nothing means the file could not be opened; an empty file gives an empty vector, which Read
// passes on as a valid empty save.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file as a whole: a failed write keeps the old content.
bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Written beside the target so that the rename stays within one folder. A leftover ".tmp" does
    // not end in the slot suffix, so Fetch passes it over.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // The flush brings out write errors while the old file is still in place; the block then
        // closes the stream before the rename.
        if (!out.flush()) return false;
    }
    fs::rename(temporary, path, ec);
    return !ec;
}

}  // namespace

LocalGameService::LocalGameService(std::string folder, const nlohmann::json& settings) : Folder_(std::move(folder)) {
    // Without an object the members keep their defaults, and the requests below answer as
    // unavailable.
    if (!settings.is_object()) return;
    Available_ = true;
    const std::string signIn = settings.value("SignIn", std::string("Success"));
    // Any text other than the two known ones signs in with InternalError.
    SignIn_ = signIn == "Success" ? SignInStatus::Success
              : signIn == "Canceled" ? SignInStatus::Canceled
                                     : SignInStatus::InternalError;
    User_.Id = settings.value("UserId", std::string("local-player"));
    User_.Name = settings.value("UserName", std::string("Player"));
    if (auto a = settings.find("Achievements"); a != settings.end() && a->is_array())
        for (const auto& id : *a)
            if (id.is_string()) Achievements_.push_back(id.get<std::string>());
    Open_ = RequestStatus(settings, "Open");
    Read_ = RequestStatus(settings, "Read");
    Commit_ = RequestStatus(settings, "Commit");
    Fetch_ = RequestStatus(settings, "Fetch");
}

SignInStatus LocalGameService::Authenticate(bool, User& user) {
    // The override wins over the settings. A failed attempt also ends an earlier sign-in, since
    // the state is set from each result.
    const SignInStatus status = ForceSignIn.value_or(SignIn_);
    Authenticated_ = status == SignInStatus::Success;
    user = Available_ ? User_ : User{};
    return status;
}

// A missing or unparsable file counts as nothing completed: parsing runs without exceptions, and
// its failed result is not an array.
std::vector<std::string> LocalGameService::Completed() const {
    std::vector<std::string> ids;
    std::optional<std::vector<uint8_t>> bytes = ReadFile(Folder_ + "/achievements.json");
    if (!bytes) return ids;
    nlohmann::json list = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (list.is_array())
        for (const auto& id : list)
            if (id.is_string()) ids.push_back(id.get<std::string>());
    return ids;
}

// Only full completion is kept: 99.9 returns false and stores nothing. Reporting a completed id
// again returns true without a write.
bool LocalGameService::ReportProgress(const std::string& id, double progress) {
    if (!Available_ || !Authenticated_ || progress < 100) return false;
    std::vector<std::string> ids = Completed();
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return true;
    ids.push_back(id);
    const std::string text = nlohmann::json(ids).dump();
    return WriteFile(Folder_ + "/achievements.json", text.data(), text.size());
}

// Lists the ids from the settings in their order; an id reported but not configured stays in the
// file and does not appear here.
std::vector<LocalGameService::Achievement> LocalGameService::LoadAchievements() const {
    std::vector<Achievement> list;
    if (!Available_) return list;
    const std::vector<std::string> done = Completed();
    for (const std::string& id : Achievements_)
        list.push_back({id, std::find(done.begin(), done.end(), id) != done.end()});
    return list;
}

// Hex lets a slot name hold any bytes, slashes included, and still be one plain file name: slot
// "a/b" is stored as saves/612f62.save.
std::string LocalGameService::SlotPath(const std::string& slot) const {
    return Folder_ + "/saves/" + Hex(slot) + std::string(SlotSuffix);
}

SavedGameStatus LocalGameService::Open(const std::string& slot) {
    if (!Available_) return SavedGameStatus::InternalError;
    if (!Authenticated_) return SavedGameStatus::AuthenticationError;
    if (slot.empty()) return SavedGameStatus::BadInputError;
    // Checked after the sign-in and the name, so a forced Success does not get past those.
    const SavedGameStatus status = ForceOpen.value_or(Open_);
    if (status != SavedGameStatus::Success) return status;
    // Opening a slot that was never written makes it, empty.
    std::error_code ec;
    // An existing slot is left as it is, so opening it again does not clear the save.
    if (!fs::exists(SlotPath(slot), ec) && !WriteFile(SlotPath(slot), "", 0)) return SavedGameStatus::InternalError;
    return status;
}

// The caller's bytes change only on Success. A slot neither opened nor committed before has no
// file and gives InternalError.
SavedGameStatus LocalGameService::Read(const std::string& slot, std::vector<uint8_t>& bytes) const {
    if (!Available_) return SavedGameStatus::InternalError;
    const SavedGameStatus status = ForceRead.value_or(Read_);
    if (status != SavedGameStatus::Success) return status;
    std::optional<std::vector<uint8_t>> content = ReadFile(SlotPath(slot));
    if (!content) return SavedGameStatus::InternalError;
    bytes = std::move(*content);
    return status;
}

SavedGameStatus LocalGameService::Commit(const std::string& slot, const std::vector<uint8_t>& bytes) {
    if (!Available_) return SavedGameStatus::InternalError;
    const SavedGameStatus status = ForceCommit.value_or(Commit_);
    if (status != SavedGameStatus::Success) return status;
    // Replaces the whole save, and makes the slot if it was not there yet.
    return WriteFile(SlotPath(slot), bytes.data(), bytes.size()) ? status : SavedGameStatus::InternalError;
}

SavedGameStatus LocalGameService::Fetch(std::vector<std::string>& slots) const {
    if (!Available_) return SavedGameStatus::InternalError;
    if (!Authenticated_) return SavedGameStatus::AuthenticationError;
    const SavedGameStatus status = ForceFetch.value_or(Fetch_);
    if (status != SavedGameStatus::Success) return status;
    // Cleared only now, so a failed request leaves the caller's list alone.
    slots.clear();
    std::error_code ec;
    // A saves folder that does not exist yet sets ec and ends the loop at once, giving Success
    // with an empty list.
    for (fs::directory_iterator it(Folder_ + "/saves", ec), end; it != end && !ec; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= SlotSuffix.size() || !name.ends_with(SlotSuffix)) continue;
        // "61.save" loses its five-character suffix and decodes to "a"; files whose names are not
        // hex are skipped.
        if (auto slot = Unhex(std::string_view(name).substr(0, name.size() - SlotSuffix.size()))) slots.push_back(*slot);
    }
    // Directory order is unspecified, so sorting gives the same list each time.
    std::sort(slots.begin(), slots.end());
    return status;
}

}  // namespace platform::services
