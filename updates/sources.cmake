target_sources(VeskaroEqTamlo PRIVATE
    updates/Checker.cpp
    updates/Feed.cpp
    updates/Indicator.cpp)
