#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <sys/inotify.h>
#include <unistd.h>

// Counts how often a file is made anew (created, or a new file renamed into its place), as
// inotify reports it: a store of several values in one write shows as one. Reads the events that
// have arrived when Count is called; nothing waits.
class FileReplacements {
public:
    explicit FileReplacements(const QString& path)
        : name_(QFile::encodeName(QFileInfo(path).fileName())),
          descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(descriptor_, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          IN_CREATE | IN_MOVED_TO);
    }
    ~FileReplacements() { close(descriptor_); }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    int Count() {
        alignas(inotify_event) char buffer[4096];
        ssize_t size = 0;
        while ((size = read(descriptor_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name_ == event->name)
                    ++count_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    QByteArray name_;
    int descriptor_;
    int count_ = 0;
};
