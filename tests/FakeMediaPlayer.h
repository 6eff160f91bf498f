#pragma once

#include "MediaPlayerControl.h"

#include <QStringList>

// A player that plays nothing: it keeps what it is told, reports what the test sets, and logs
// every command ("SetCurrentPosition 6", "Play", ...) so a test can check what reached it.
class FakeMediaPlayer : public MediaPlayerControl {
public:
    QString fileName;
    double position = 0;
    double duration = 0;
    double rate = 1;
    int volume = 100;
    QString audioFilters;
    int playState = Stopped;
    bool hasVideo = false;
    QString videoProblem;
    QStringList commands;

    QString FileName() const override { return fileName; }
    void SetFileName(const QString& name) override {
        fileName = name;
        commands << QStringLiteral("SetFileName ") + name;
    }
    double CurrentPosition() const override { return position; }
    void SetCurrentPosition(double seconds) override {
        position = seconds;
        commands << QStringLiteral("SetCurrentPosition ") + QString::number(seconds);
    }
    double Duration() const override { return duration; }
    void SetRate(double newRate) override {
        rate = newRate;
        commands << QStringLiteral("SetRate ") + QString::number(newRate);
    }
    int Volume() const override { return volume; }
    void SetVolume(int percent) override {
        volume = percent;
        commands << QStringLiteral("SetVolume ") + QString::number(percent);
    }
    void SetAudioFilters(const QString& filters) override {
        audioFilters = filters;
        commands << QStringLiteral("SetAudioFilters ") + filters;
    }
    int PlayState() const override { return playState; }
    void Play() override { commands << QStringLiteral("Play"); }
    void Pause() override { commands << QStringLiteral("Pause"); }
    void ShowDialog(int which) override {
        commands << QStringLiteral("ShowDialog ") + QString::number(which);
    }
    bool HasVideo() const override { return hasVideo; }
    QString VideoProblem() const override { return videoProblem; }
    // A plain widget named "FakeVideoView" stands for the picture.
    QWidget* CreateVideoView(QWidget* parent) override {
        auto* view = new QWidget(parent);
        view->setObjectName(QStringLiteral("FakeVideoView"));
        return view;
    }
};
