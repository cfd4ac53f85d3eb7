#pragma once

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>

/// A fresh folder for one test, removed with everything in it afterwards.
class ScratchFolder
{
  public:
    explicit ScratchFolder(const std::string &prefix)
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 (prefix + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    std::string Path() const { return m_path.string(); }
    std::string PathOf(const std::string &name) const { return (m_path / name).string(); }
    std::size_t Entries() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_path),
                                                      std::filesystem::directory_iterator()));
    }

    static std::string Read(const std::string &path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string &path, const std::string &bytes)
    {
        std::ofstream file(path, std::ios::binary);
        file << bytes;
    }

  private:
    std::filesystem::path m_path;
};

/// While alive, no file of this process can grow beyond maxBytes: a write past it fails as on a
/// full disk, for any user (folder permissions do not bind the superuser).
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t maxBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // fail the write instead of ending the test
        rlimit limit = m_old;
        limit.rlim_cur = maxBytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool Active() const { return m_active; }

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};
