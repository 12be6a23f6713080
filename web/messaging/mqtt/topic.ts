/**
 * Whether an MQTT topic filter matches a topic. "+" stands for one level; "#" for the rest of the
 * topic, including no level at all ("a/#" matches "a").
 */
export function topicMatches(filter: string, topic: string): boolean {
  const filterLevels = filter.split('/');
  const topicLevels = topic.split('/');
  for (const [index, level] of filterLevels.entries()) {
    if (level === '#') return topicLevels.length >= index;
    if (index >= topicLevels.length) return false;
    if (level !== '+' && level !== topicLevels[index]) return false;
  }
  return filterLevels.length === topicLevels.length;
}
