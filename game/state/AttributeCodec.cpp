/*
 * Translates between the in-memory attribute dictionary and its protobuf message. Encode runs
 * every entry through the AttrValue overload of ToMsg, which picks a message kind from the type
 * the variant holds; Decode parses the bytes and lets FromMsg rebuild the same type from the kind
 * that was set. Records have their own ToMsg and FromMsg pairs, which must cover the same fields,
 * because a field handled on one side only is lost between save and load.
 */
#include "game/state/AttributeCodec.h"

#include <fmt/format.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "attribute_store.pb.h"
#include "game/foundation/Log.h"

namespace tumbla {
namespace {

namespace pb = tumbla::save;

// An absent optional leaves its message field unset instead of writing "", so absent and empty
// stay different in the file.
void ToMsg(const FBUserInfo& v, pb::FBUserInfoMsg* m) {
    if (v.name) m->set_name(*v.name);
    if (v.id) m->set_id(*v.id);
    if (v.picAddress) m->set_picaddress(*v.picAddress);
    if (v.email) m->set_email(*v.email);
    if (v.token) m->set_token(*v.token);
}

// Reading an unset field would give the field's default text, so presence is tested first and an
// unset field stays nullopt.
FBUserInfo FromMsg(const pb::FBUserInfoMsg& m) {
    FBUserInfo v;
    if (m.has_name()) v.name = m.name();
    if (m.has_id()) v.id = m.id();
    if (m.has_picaddress()) v.picAddress = m.picaddress();
    if (m.has_email()) v.email = m.email();
    if (m.has_token()) v.token = m.token();
    return v;
}

// Only authorization and phone are optional here and may stay unset; the other text fields are
// written even when empty.
void ToMsg(const Account& a, pb::AccountMsg* m) {
    m->set_user_id(a.user_id);
    if (a.authorization) m->set_authorization(*a.authorization);
    m->set_isorganic(a.isOrganic);
    if (a.phone) m->set_phone(*a.phone);
    m->set_udid(a.udid);
    m->set_af_id(a.af_id);
    m->set_idfa(a.idfa);
    m->set_mac(a.mac);
    m->set_imei(a.imei);
    m->set_android_id(a.android_id);
    m->set_name(a.name);
    m->set_model(a.model);
    ToMsg(a.fbUserInfo, m->mutable_fbuserinfo());
    auto* w = m->mutable_withdrawinfo();
    w->set_amount(a.withDrawInfo.amount);
    w->set_paypal(a.withDrawInfo.paypal);
    w->set_zone(a.withDrawInfo.zone);
    w->set_zoneindex(a.withDrawInfo.zoneIndex);
    w->set_phone(a.withDrawInfo.phone);
    m->set_country(a.country);
    m->set_os(a.os);
}

Account FromMsg(const pb::AccountMsg& m) {
    Account a;
    a.user_id = m.user_id();
    if (m.has_authorization()) a.authorization = m.authorization();
    a.isOrganic = m.isorganic();
    if (m.has_phone()) a.phone = m.phone();
    a.udid = m.udid();
    a.af_id = m.af_id();
    a.idfa = m.idfa();
    a.mac = m.mac();
    a.imei = m.imei();
    a.android_id = m.android_id();
    a.name = m.name();
    a.model = m.model();
    // When the submessage is missing, protobuf hands back its default instance, whose unset fields
    // give an FBUserInfo with nothing bound.
    a.fbUserInfo = FromMsg(m.fbuserinfo());
    const auto& w = m.withdrawinfo();
    // The values are matched by position to the declaration order in WithDrawInfo. Paypal, zone
    // and phone are all strings, so swapping two of them there would still compile and mix up the
    // saved contact.
    a.withDrawInfo = WithDrawInfo{w.amount(), w.paypal(), w.zone(), w.zoneindex(), w.phone()};
    a.country = m.country();
    a.os = m.os();
    return a;
}

// A counter added to CounterInfo needs a message field and a line both here and in FromMsg;
// otherwise it does not survive a reload.
void ToMsg(const CounterInfo& c, pb::CounterInfoMsg* m) {
    m->set_launchtimes(c.launchTimes);
    m->set_todaywatchadtimes(c.todayWatchADTimes);
    m->set_todaycosttokentimes(c.todayCostTokenTimes);
    m->set_todayslotscount(c.todaySlotsCount);
    m->set_todaywatchclearadtimes(c.todayWatchClearADTimes);
    m->set_todaywatchlightadtimes(c.todayWatchLightADTimes);
    m->set_todaybuyphysicaltimes(c.todayBuyPhysicalTimes);
    m->set_adtimes2tower(c.adTimes2Tower);
    m->set_wallguidestep(c.wallGuideStep);
    m->set_freetimeguidestep(c.freeTimeGuideStep);
    m->set_shakeguidestep(c.shakeGuideStep);
    m->set_offerguidestep(c.offerGuideStep);
    m->set_israteguidefinish(c.isRateGuideFinish);
    m->set_hascollectsuccess(c.hasCollectSuccess);
    m->set_endlesstimes(c.endlessTimes);
    m->set_enableflybuff(c.enableFlyBuff);
    m->set_flybufflefttime(c.flyBuffLeftTime);
    m->set_coinlimit(c.coinLimit);
    m->set_amazionlimit(c.amazionLimit);
}

CounterInfo FromMsg(const pb::CounterInfoMsg& m) {
    CounterInfo c;
    c.launchTimes = m.launchtimes();
    c.todayWatchADTimes = m.todaywatchadtimes();
    c.todayCostTokenTimes = m.todaycosttokentimes();
    c.todaySlotsCount = m.todayslotscount();
    c.todayWatchClearADTimes = m.todaywatchclearadtimes();
    c.todayWatchLightADTimes = m.todaywatchlightadtimes();
    c.todayBuyPhysicalTimes = m.todaybuyphysicaltimes();
    c.adTimes2Tower = m.adtimes2tower();
    c.wallGuideStep = m.wallguidestep();
    c.freeTimeGuideStep = m.freetimeguidestep();
    c.shakeGuideStep = m.shakeguidestep();
    c.offerGuideStep = m.offerguidestep();
    c.isRateGuideFinish = m.israteguidefinish();
    c.hasCollectSuccess = m.hascollectsuccess();
    c.endlessTimes = m.endlesstimes();
    c.enableFlyBuff = m.enableflybuff();
    c.flyBuffLeftTime = m.flybufflefttime();
    c.coinLimit = m.coinlimit();
    c.amazionLimit = m.amazionlimit();
    return c;
}

// The type is chosen at compile time for each variant alternative. Numbers keep their exact kind:
// DateTicks{5} goes to the date field and not to the int64 one, so it returns as DateTicks. That
// matters because AttrStore::Typed resets a value whose type is not the one asked for.
void ToMsg(const AttrValue& value, pb::AttrValueMsg* m) {
    std::visit(
        [m](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                // Merely calling the mutable accessor selects this kind, though the message
                // carries no data. Without the call no kind would be set, and Decode would drop
                // the key.
                m->mutable_nothing();
            } else if constexpr (std::is_same_v<T, int32_t>) {
                m->set_int32value(v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                m->set_int64value(v);
            } else if constexpr (std::is_same_v<T, float>) {
                m->set_floatvalue(v);
            } else if constexpr (std::is_same_v<T, double>) {
                m->set_doublevalue(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                m->set_boolvalue(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                m->set_stringvalue(v);
            } else if constexpr (std::is_same_v<T, DateTicks>) {
                m->set_dateticks(v.ticks);
            } else if (!v) {
                // A reference kind holding no object is stored as nothing.
                m->mutable_nothing();
            } else if constexpr (std::is_same_v<T, IntArray>) {
                // Taking the list selects the array kind even when there are no items, so an empty
                // array returns as an empty array and not as nothing.
                auto* list = m->mutable_intarray();
                list->mutable_items()->Add(v->begin(), v->end());
            } else if constexpr (std::is_same_v<T, IntQueue>) {
                auto* list = m->mutable_intqueue();
                list->mutable_items()->Add(v->begin(), v->end());
            } else if constexpr (std::is_same_v<T, std::shared_ptr<Account>>) {
                ToMsg(*v, m->mutable_account());
            } else if constexpr (std::is_same_v<T, std::shared_ptr<CounterInfo>>) {
                ToMsg(*v, m->mutable_counterinfo());
            } else if constexpr (std::is_same_v<T, std::shared_ptr<TimeInfo>>) {
                auto* t = m->mutable_timeinfo();
                t->set_lastlogintime(v->lastLoginTime);
                t->set_offerwallwaittime(v->offerwallWaitTime);
            } else if constexpr (std::is_same_v<T, std::shared_ptr<VersionInfo>>) {
                auto* ver = m->mutable_versioninfo();
                ver->set_versionname(v->versionName);
                ver->set_versioncode(v->versionCode);
            } else if constexpr (std::is_same_v<T, std::shared_ptr<OpaqueRecord>>) {
                auto* o = m->mutable_opaque();
                // The trailing underscore is there because typename is a C++ keyword.
                o->set_typename_(v->typeName);
                o->set_data(v->bytes);
            }
        },
        value);
}

// Returns nullopt only when no kind is set. A stored "nothing" is a real result, an optional
// holding monostate, so its key stays in the dictionary. A null array saved as nothing therefore
// loads as monostate, and AttrStore::Typed replaces it with the default on the next read.
std::optional<AttrValue> FromMsg(const pb::AttrValueMsg& m) {
    using K = pb::AttrValueMsg;
    switch (m.kind_case()) {
        case K::kNothing:
            return AttrValue{std::monostate{}};
        case K::kInt32Value:
            return AttrValue{m.int32value()};
        case K::kInt64Value:
            return AttrValue{m.int64value()};
        case K::kFloatValue:
            return AttrValue{m.floatvalue()};
        case K::kDoubleValue:
            return AttrValue{m.doublevalue()};
        case K::kBoolValue:
            return AttrValue{m.boolvalue()};
        case K::kStringValue:
            return AttrValue{m.stringvalue()};
        case K::kDateTicks:
            return AttrValue{DateTicks{m.dateticks()}};
        case K::kIntArray:
            // Arrays, queues and records get newly allocated objects on every decode, so pointers
            // kept from an earlier dictionary do not share changes with this one.
            return AttrValue{std::make_shared<std::vector<int32_t>>(m.intarray().items().begin(),
                                                                    m.intarray().items().end())};
        case K::kIntQueue:
            return AttrValue{std::make_shared<std::deque<int32_t>>(m.intqueue().items().begin(),
                                                                   m.intqueue().items().end())};
        case K::kAccount:
            return AttrValue{std::make_shared<Account>(FromMsg(m.account()))};
        case K::kCounterInfo:
            return AttrValue{std::make_shared<CounterInfo>(FromMsg(m.counterinfo()))};
        case K::kTimeInfo:
            return AttrValue{std::make_shared<TimeInfo>(
                TimeInfo{m.timeinfo().lastlogintime(), m.timeinfo().offerwallwaittime()})};
        case K::kVersionInfo: {
            auto v = std::make_shared<VersionInfo>();
            v->versionName = m.versioninfo().versionname();
            v->versionCode = m.versioninfo().versioncode();
            return AttrValue{v};
        }
        case K::kOpaque:
            return AttrValue{
                std::make_shared<OpaqueRecord>(OpaqueRecord{m.opaque().typename_(), m.opaque().data()})};
        // Protobuf treats a kind added by a newer schema as an unknown field, so such a value
        // arrives here with no kind set.
        case K::KIND_NOT_SET:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::string AttributeCodec::Encode(const AttrDic& dic) {
    pb::AttributeStoreMsg msg;
    auto* attrs = msg.mutable_attrs();
    // Indexing creates the map entry that ToMsg then fills in place.
    for (const auto& [key, value] : dic) ToMsg(value, &(*attrs)[key]);
    std::string out;
    // Deterministic so the same store always gives the same bytes (golden files, hashes).
    {
        // Both streams must be destroyed before `out` is returned. They write through a buffer
        // that can make the string longer than the data, and the coded stream's destructor gives
        // the unused tail back.
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        // The ordering of AttrDic is not enough by itself: a protobuf map has no fixed iteration
        // order, and this setting makes it write its entries sorted by key.
        coded.SetSerializationDeterministic(true);
        msg.SerializeToCodedStream(&coded);
    }
    return out;
}

std::optional<AttrDic> AttributeCodec::Decode(std::string_view payload) {
    pb::AttributeStoreMsg msg;
    // ParseFromArray takes its length as an int, so a larger payload is refused before the cast
    // could change its size.
    if (payload.size() > static_cast<size_t>(INT32_MAX) ||
        !msg.ParseFromArray(payload.data(), static_cast<int>(payload.size()))) {
        return std::nullopt;
    }
    AttrDic dic;
    for (const auto& [key, value] : msg.attrs()) {
        if (auto v = FromMsg(value)) {
            dic.emplace(key, std::move(*v));
        } else {
            // The dropped key is simply absent afterwards, so AttrStore::Get will store its
            // default on the next access, while the other attributes load as usual.
            Log::W("ConfigSystem", "attribute {0} has a value kind this version does not know; dropped", key);
        }
    }
    return dic;
}

}  // namespace tumbla
