/*
 * Hands out a route's payload only under the kind it belongs to, and hashes routes so that equal
 * ones get equal hashes.
 */
#include "app/model/Route.h"

std::optional<QString> Route::sessionID() const
{
    return kind_ == Kind::session ? std::optional(payload_) : std::nullopt;
}

std::optional<QString> Route::seriesName() const
{
    return kind_ == Kind::series ? std::optional(payload_) : std::nullopt;
}

size_t qHash(const Route& route, size_t seed)
{
    if (route.kind() == Route::Kind::session || route.kind() == Route::Kind::series)
        return qHashMulti(seed, int(route.kind()), route.payload());
    // The factories build these kinds without a payload, so the kind alone tells them apart.
    return qHashMulti(seed, int(route.kind()));
}
