// A further pool that defines one of the host's masks.
inline constexpr kx3::PoolObject<kx3::VTType::DataMask> GuestMask{4068};
inline constexpr kx3::PoolObject<kx3::VTType::DataMask> GuestCopy{1193};
