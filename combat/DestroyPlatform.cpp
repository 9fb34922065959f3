// combat/DestroyPlatform.cpp: a tile's warning, sinking and removal.
#include "combat/DestroyPlatform.h"

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/navigation.h"
#include "engine/physics.h"

#include "game/PlatformMatch.h"

namespace {
constexpr float kWarningSeconds = 3.0f;
constexpr float kSinkSeconds = 5.0f;
constexpr float kSinkSpeed = 2.0f;
constexpr const char* kCleanArea = "CleanAreaBeforeDestroy";
} // namespace

bool DestroyPlatform::Playing() {
    return PlatformMatch::Instance && PlatformMatch::Instance->IsPlaying();
}

void DestroyPlatform::Start() {
    anim = GetComponent<engine::Animator>();
    // The warning's call, then the fall and the sink (the sink starts while the fall still runs): room
    // kept from the start, so a tile's warning frame does not grow the lists.
    ReserveScheduled(1, 2);
}

void DestroyPlatform::StartTime() {
    if (!gameObject().isLive()) {
        return;
    }
    Invoke(
        kCleanArea, [this] { CleanAreaBeforeDestroy(); }, static_cast<float>(destroyTime) - kWarningSeconds);
}

void DestroyPlatform::CleanAreaBeforeDestroy() {
    // A warning that falls into the countdown, the kill freeze or the end is lost: the tile stays.
    if (!Playing()) {
        return;
    }
    if (anim) {
        anim->SetTrigger("changeColorTrigger");
    }
    PlatformMatch::Instance->SetPoints(destroyIndex);
    gameObject().SetLayer(0);
    auto& mesh = runtime().Get<engine::NavMesh>();
    if (mesh.built()) {
        const engine::NavBuildReport& report = mesh.Rescan();
        if (!report.ok()) {
            engine::Log::Line(gameObject().name, ": the path mesh could not be rebuilt: ", report.error);
        }
    }
    if (gameObject().isLive() && Playing()) {
        StartCoroutine(FallPlat());
    }
}

engine::Routine DestroyPlatform::FallPlat() {
    destroyBoostersOnIt = true;
    co_await engine::WaitForSeconds(kWarningSeconds);
    fallBool = true;
    if (gameObject().isLive() && Playing()) {
        StartCoroutine(DestroyPlat());
    }
}

engine::Routine DestroyPlatform::DestroyPlat() {
    co_await engine::WaitForSeconds(kSinkSeconds);
    if (gameObject().isLive() && Playing()) {
        scene().Destroy(gameObject());
    }
}

void DestroyPlatform::StopCos() {
    if (Playing()) {
        StopAllCoroutines();
    }
}

void DestroyPlatform::Update() {
    if (fallBool && Playing()) {
        transform().SetPosition(transform().position() -
                                engine::kUp * (kSinkSpeed * runtime().time.deltaTime()));
    }
}

void DestroyPlatform::VolumeEntered(engine::GameObject& other) {
    // Taken off the floor without a fighter taking it: the arena's count of its kind stays as it was.
    if (destroyBoostersOnIt && (other.CompareTag("waterRangeBooster") || other.CompareTag("speedUpBooster") ||
                                other.CompareTag("bombRangeBooster"))) {
        scene().Destroy(other);
    }
}

void DestroyPlatform::Fields(engine::FieldWriter& out) const {
    out.Field("destroyIndex", destroyIndex);
    out.Field("destroyTime", destroyTime);
    out.Field("fallBool", fallBool);
    out.Field("destroyBoostersOnIt", destroyBoostersOnIt);
}

void PlatformVolume::OnTriggerEnter(engine::Collider& other) {
    engine::Transform* parent = transform().parent();
    if (auto* tile = parent ? parent->gameObject().GetComponent<DestroyPlatform>() : nullptr) {
        tile->VolumeEntered(other.gameObject());
    }
}
