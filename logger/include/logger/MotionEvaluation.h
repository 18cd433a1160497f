#pragma once

#include <optional>
#include <vector>

#include <logger/LoggerFile.h>

namespace logger {

inline constexpr double StandardGravity = 9.807; // m/s² per g

// Physical values of one record.
struct MotionSample {
    double zAccel = 0; // m/s², 0 when !zValid
    double xAccel = 0; // m/s², 0 when !xValid
    double speed = 0;  // m/s, 0 in the rest window
    double height = 0; // m, 0 in the rest window
    bool zValid = false;
    bool xValid = false;
    bool integrated = false; // record 20 or later
};

struct MotionEvaluation {
    double sampleInterval = 0;         // s
    double measuringTime = 0;          // s, always 512 intervals
    std::vector<MotionSample> samples; // record r is samples[r - 1]
    double finalSpeed = 0;
    double finalHeight = 0;
    double maxZAccel = 0;
    std::optional<double> maxSpeed; // unset until a speed other than 0
    double maxHeight = 0;
};

MotionEvaluation EvaluateMotion(const LoggerFile &file);

} // namespace logger
