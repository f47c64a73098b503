target_sources(VeskaroEqTamlo PRIVATE
    updates/Checker.cpp
    updates/Feed.cpp
    updates/FeedFetch.cpp
    updates/Indicator.cpp)
