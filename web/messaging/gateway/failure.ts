/** The message of a failure (an error, or a JSON-RPC error answer), never the data around it. */
export function failureMessage(failure: unknown): string {
  if (typeof failure === 'object' && failure !== null && 'message' in failure) return String(failure.message);
  return String(failure);
}
