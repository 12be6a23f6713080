export function adoptionTopic(deviceId: string): string {
  return `kdev/v1/matrix/${deviceId}/adoption`;
}

export function orphanTopic(deviceId: string): string {
  return `kdev/v1/matrix/${deviceId}/orphan`;
}
