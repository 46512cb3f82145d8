#pragma once
// A named pipe left in a folder, as someone with access to a shared folder could leave one: no writer ever
// comes, so a reader that opens it blocking waits for good. Should a reader still be waiting after a few
// seconds, the pipe is opened for writing and closed again, so that the reader sees an empty file and the
// test fails on what it got instead of hanging.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FifoNaPasta {
public:
    explicit FifoNaPasta(const QString& caminho) : caminho_(QFile::encodeName(caminho)) {
        criado_ = ::mkfifo(caminho_.constData(), 0666) == 0;
        if (criado_) vigia_ = std::thread([this] { Vigia(); });
    }
    ~FifoNaPasta() {
        {
            std::lock_guard<std::mutex> trava(m_);
            fim_ = true;
        }
        cv_.notify_all();
        if (vigia_.joinable()) vigia_.join();
        ::unlink(caminho_.constData());
    }
    FifoNaPasta(const FifoNaPasta&) = delete;
    FifoNaPasta& operator=(const FifoNaPasta&) = delete;

    bool Criado() const { return criado_; }
    // A reader had to be released from it.
    bool Liberou() const {
        std::lock_guard<std::mutex> trava(m_);
        return liberou_;
    }

private:
    void Vigia() {
        std::unique_lock<std::mutex> trava(m_);
        if (cv_.wait_for(trava, std::chrono::seconds(5), [this] { return fim_; })) return;
        while (!fim_) {
            // Succeeds only while some reader holds the pipe open.
            const int fd = ::open(caminho_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                liberou_ = true;
                ::close(fd);
            }
            cv_.wait_for(trava, std::chrono::milliseconds(50), [this] { return fim_; });
        }
    }

    QByteArray caminho_;
    bool criado_ = false;
    bool fim_ = false;
    bool liberou_ = false;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::thread vigia_;
};
